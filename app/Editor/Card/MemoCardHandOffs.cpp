/*
 * Turns a card's inputs into the requests for the focus editor and the rewrite chat, and wires
 * their results back to the host's callbacks. The request callbacks capture the memo and host
 * functions they need by value, so they keep working on what the card held when the view was
 * opened. The body helpers take the kept comment off before text leaves the card and attach a new
 * one when a rewrite returns.
 */
#include "Editor/Card/MemoCardHandOffs.h"

#include "Core/Extensions/ZaveloError.h"
#include "Core/MemoTextUtilities.h"

#include <QFuture>

namespace MemoCardHandOffs {

FocusEditorRequest focusEditorRequest(const MemoCardInputs &inputs, std::function<void()> close)
{
    FocusEditorRequest request;
    request.memo = inputs.memo;
    request.date = inputs.date;
    request.attachmentManager = inputs.attachmentManager;
    request.tagColors = inputs.tagColors;
    request.aiConfig = inputs.aiConfig;
    request.displayConfig = inputs.displayConfig;
    // The baseline comes from the editor: the memo it opened on, or a restored draft's
    // starting copy, never whatever the card shows later.
    request.onSave = [onSave = inputs.callbacks.onSave](const Memo &memo, const Memo &baseline) {
        // A host without saving: the editor stays open rather than dropping the edit.
        if (!onSave)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(ZaveloError(QStringLiteral("无法保存笔记"))));
        return onSave(memo, baseline);
    };
    request.onCancel = close;
    // The memo is offered first and `close` runs only after it was accepted, so a refusal leaves
    // the editor open with its text.
    request.onContinueInInput = [onEditInInput = inputs.callbacks.onEditInInput, close](const Memo &memo) {
        if (!onEditInInput || !onEditInInput(memo))
            return false;
        close();
        return true;
    };
    return request;
}

std::optional<RewriteChatRequest> rewriteChatRequest(const MemoCardInputs &inputs, std::function<void()> close)
{
    if (!inputs.aiConfig)
        return std::nullopt;
    RewriteChatRequest request;
    // rewrittenBody() strips the same body again on applying, so the text the chat starts from is
    // also the text kept in the comment.
    request.originalText = MemoTextUtilities::stripOriginalComment(inputs.memo.body);
    request.aiConfig = *inputs.aiConfig;
    request.onApply = [memo = inputs.memo, onUpdate = inputs.callbacks.onUpdate, close](const QString &newText) {
        Memo rewritten = memo;
        rewritten.body = rewrittenBody(memo.body, newText);
        if (onUpdate)
            onUpdate(rewritten);
        close();
    };
    request.onCancel = close;
    return request;
}

QString rewrittenBody(const QString &currentBody, const QString &newText)
{
    // With body "B" whose comment keeps "A", and new text "C", stripping leaves "B" and the result
    // is "C" with a comment keeping "B".
    return MemoTextUtilities::appendOriginal(MemoTextUtilities::stripOriginalComment(currentBody), newText);
}

QString shareCardBodyText(const Memo &memo)
{
    return MemoTextUtilities::stripOriginalComment(memo.body);
}

} // namespace MemoCardHandOffs
