#pragma once

#include "Editor/Markdown/MarkdownEditCommand.h"
#include "Editor/Markdown/MarkdownEditResult.h"
#include "Editor/Markdown/TextRange.h"
#include "Editor/MarkdownViews/SelectionUndoStep.h"

#include <QTextEdit>
#include <memory>
#include <optional>

// The plain-text editor under every Markdown editor: formatting shortcuts, list
// continuation on Return, whole-line indenting on Tab and Shift+Tab, and entry points for
// toolbar commands and snippets. Every change it makes comes from the editing engine and
// replaces the whole text as one undo step; typing after it starts an undo step of its own.
// Undoing such a step puts back the selection from before it, redoing it the one it left.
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

    // One step back (or forth) through the undo history, as Ctrl+Z (Shift+Ctrl+Z) and the
    // context menu go: QTextEdit's own undo() and redo() leave the caret where the document
    // changed, not where a command found or left it.
    void undoEdit();
    void redoEdit();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Runs a formatting command over `target` instead of the selection; undoing it still puts
    // back the selection as it is now.
    void applyMarkdownCommandTo(const MarkdownEditCommand &command, TextRange target);
    // Makes the text read `replacement` as one undo step and leaves the selection at `after`;
    // the step remembers the selection as it is now for its undo. Asks nothing: callers check
    // shouldChangeText() where the writer's change could be refused.
    void replaceInOneStep(const QString &replacement, SelectionUndoStep::Ends after);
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
    void stepThroughHistory(bool back);
    void select(SelectionUndoStep::Ends selection);

    // What the undo or redo under way brought back of a step's selections.
    SelectionUndoStep::Handover m_steppedSelection = std::make_shared<std::optional<SelectionUndoStep::Ends>>();
};
