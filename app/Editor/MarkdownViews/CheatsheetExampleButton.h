#pragma once

#include "Editor/MarkdownViews/MarkdownCheatsheetContent.h"

#include <QAbstractButton>

// One worked example of the cheatsheet: its title with a plus symbol, the snippet on a
// tinted box and a note, on a rounded card. Clicking it offers the snippet.
class CheatsheetExampleButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CheatsheetExampleButton(const MarkdownCheatsheetContent::Example &example, QWidget *parent = nullptr);

    const MarkdownCheatsheetContent::Example &example() const { return m_example; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MarkdownCheatsheetContent::Example m_example;
};
