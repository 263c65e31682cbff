#pragma once

#include <QAbstractButton>

// The "MD" badge that opens the Markdown cheatsheet: accent text on a faint accent chip,
// white on the accent colour while the sheet is shown, dimmed while disabled.
class FocusMarkdownBadge : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal disabledOpacity = 0.48;

    explicit FocusMarkdownBadge(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
