#pragma once

#include "Editor/TextViews/LiveMarkdownTextView.h"

#include <optional>

// The focus editor's text view: the memo body with live preview styling, toolbar commands
// at the caret or on the selection, and the selected text on request.
class FocusTextView : public LiveMarkdownTextView {
    Q_OBJECT

public:
    explicit FocusTextView(QWidget *parent = nullptr);

    // Runs a toolbar command as one undo step and one textEdited, where the writer left the
    // caret or selection: the view keeps both while the toolbar is used. Inserted blocks go in
    // before a selection, which stays; other commands act on the selection, else at the
    // caret. False while an input method composes: nothing changes.
    bool applyFormatCommand(const MarkdownEditCommand &command);
    // The selected text, else that of the last selection; nothing when neither fits.
    std::optional<QString> selectedTextSnapshot() const;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void rememberSelection();
    TextRange commandTarget(const MarkdownEditCommand &command) const;

    // What a snapshot falls back on when only a caret is left.
    TextRange m_lastSelectedRange{0, 0};
};
