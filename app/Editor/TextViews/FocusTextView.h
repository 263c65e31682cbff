#pragma once

#include "Editor/TextViews/LiveMarkdownTextView.h"

#include <optional>

// The focus editor's text view: the memo body with live preview styling, toolbar commands
// that act on the last selection when only a caret is left, and the selected text on
// request.
class FocusTextView : public LiveMarkdownTextView {
    Q_OBJECT

public:
    explicit FocusTextView(QWidget *parent = nullptr);

    // Runs a toolbar command as one undo step and one textEdited. Inserted blocks go in
    // before a selection, else at the last caret; other commands act on the selection, else
    // on the last one. False when that range no longer fits the text, or while an input
    // method composes: nothing changes.
    bool applyFormatCommand(const MarkdownEditCommand &command);
    // The selected text, else that of the last selection; nothing when neither fits.
    std::optional<QString> selectedTextSnapshot() const;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void rememberSelection();
    TextRange commandTarget(const MarkdownEditCommand &command) const;

    TextRange m_lastSelectedRange{0, 0};
    qsizetype m_lastCaretLocation = 0;
};
