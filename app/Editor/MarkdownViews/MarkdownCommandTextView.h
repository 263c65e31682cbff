#pragma once

#include "Editor/Markdown/MarkdownEditCommand.h"
#include "Editor/Markdown/MarkdownEditResult.h"

#include <QTextEdit>

// The plain-text editor under every Markdown editor: formatting shortcuts, list
// continuation on Return, whole-line indenting on Tab and Shift+Tab, and entry points for
// toolbar commands and snippets. Every change it makes comes from the editing engine and
// replaces the whole text as one undo step; typing after it starts an undo step of its own.
class MarkdownCommandTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit MarkdownCommandTextView(QWidget *parent = nullptr);

    // Runs a formatting command over the text and the selection.
    bool applyMarkdownCommand(const MarkdownEditCommand &command);
    // Inserts `snippet` over the selection (at the end when the selection does not fit);
    // joins the ordinary typing undo grouping.
    void insertSnippet(const QString &snippet);

    // The text exactly as written: no-break spaces kept, line breaks as "\n".
    QString markdownText() const;
    void setMarkdownText(const QString &text);
    // The selection in UTF-16 offsets of markdownText().
    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Whether a change of `range` to `replacement` may go in; a read-only view refuses.
    virtual bool shouldChangeText(TextRange range, const QString &replacement) const;
    // Makes the document's `text` read `replacement` through `cursor`, changing only the
    // stretch where they differ.
    static void replaceText(QTextCursor &cursor, const QString &text, const QString &replacement);

private:
    bool handleMarkdownShortcut(QKeyEvent *event);
    void insertNewline();
    void indentSelection(bool outdent);
    void apply(const MarkdownEditResult &result);
};
