#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class ComposerFontSizePopover;
class ComposerPopover;
class DSButton;
class MarkdownCheatsheetButton;
class QLabel;
class QPushButton;

// The row across the top of the focus editor: the title and date, the character count,
// undo, redo, bold, font size, the Markdown cheatsheet, share, the preview switch, and the
// ways out (continue in the composer, cancel, save). It only shows what it is told and
// reports presses; the dialog acts on them.
class FocusEditorToolbar : public QWidget {
    Q_OBJECT
public:
    // `bodyFontSize` gives the size the font-size slider starts from each time it opens.
    explicit FocusEditorToolbar(std::function<qreal()> bodyFontSize, QWidget *parent = nullptr);

    void setDateText(const QString &text);
    void setWordCount(int count);
    // Preview disables undo, redo, bold, font size and the cheatsheet.
    void setPreviewMode(bool preview);
    void setCursorInBold(bool inside);
    void setContinueAvailable(bool available);

    QLabel *titleLabel() const { return m_title; }
    QLabel *dateLabel() const { return m_date; }
    QLabel *countLabel() const { return m_count; }
    DSButton *undoButton() const { return m_undo; }
    DSButton *redoButton() const { return m_redo; }
    DSButton *boldButton() const { return m_bold; }
    DSButton *fontSizeButton() const { return m_fontSize; }
    MarkdownCheatsheetButton *cheatsheetButton() const { return m_cheatsheet; }
    DSButton *shareButton() const { return m_share; }
    QPushButton *previewButton() const { return m_preview; }
    QPushButton *continueButton() const { return m_continue; }
    QPushButton *cancelButton() const { return m_cancel; }
    DSButton *saveButton() const { return m_save; }
    ComposerFontSizePopover *fontSizePopover() const;
    ComposerPopover *cheatsheetPopover() const;
    bool isCheatsheetShown() const;

Q_SIGNALS:
    void undoRequested();
    void redoRequested();
    void boldRequested();
    void fontSizeRequested(int points);
    void snippetRequested(const QString &snippet);
    void shareRequested();
    void previewToggleRequested();
    void continueRequested();
    void cancelRequested();
    void saveRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DSButton *iconButton(const QString &symbol, const QString &help);
    void openFontSizePopover();

    std::function<qreal()> m_bodyFontSize;
    bool m_cursorInBold = false;

    QLabel *m_title;
    QLabel *m_date;
    QLabel *m_count;
    DSButton *m_undo;
    DSButton *m_redo;
    DSButton *m_bold;
    DSButton *m_fontSize;
    MarkdownCheatsheetButton *m_cheatsheet;
    DSButton *m_share;
    QPushButton *m_preview;
    QPushButton *m_continue;
    QPushButton *m_cancel;
    DSButton *m_save;

    QPointer<ComposerFontSizePopover> m_fontSizePopover;
};
