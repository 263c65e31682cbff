#pragma once

#include <QAbstractButton>
#include <QPointer>

class ComposerPopover;

// The "MD" badge that opens and closes the Markdown cheatsheet under itself: accent text on
// a faint accent chip, white on the accent colour while the sheet is shown, dimmed while
// disabled. The sheet stays open after an insert, so several examples go in one after another.
class MarkdownCheatsheetButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal disabledOpacity = 0.48;

    explicit MarkdownCheatsheetButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Null until the sheet first opens.
    ComposerPopover *sheet() const;
    bool isSheetShown() const;

Q_SIGNALS:
    void snippetRequested(const QString &snippet);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggleSheet();

    QPointer<ComposerPopover> m_sheet;
};
