#pragma once

#include "Editor/Card/FocusEditorPresenter.h"
#include "Editor/Card/MemoCardInputs.h"
#include "Editor/Card/RewriteChatPresenter.h"

#include <QString>
#include <functional>
#include <optional>

// What a card passes to the views it opens over the feed, and how their results come
// back. `close` resets the card state that keeps the view open. Main thread.
namespace MemoCardHandOffs {

// The focus editor on a copy of the card's memo. Its save awaits the host's onSave with
// the baseline the editor gives; continuing in the composer closes it only when the
// composer took the memo (never without an onEditInInput).
FocusEditorRequest focusEditorRequest(const MemoCardInputs &inputs, std::function<void()> close);

// The rewrite chat on the body without its kept comment; nothing without an AI
// configuration. Applying hands the rewritten memo to onUpdate, then closes.
std::optional<RewriteChatRequest> rewriteChatRequest(const MemoCardInputs &inputs, std::function<void()> close);

// `newText` followed by the kept comment holding `currentBody` without its own: after two
// rewrites the comment holds only the text from before the second.
QString rewrittenBody(const QString &currentBody, const QString &newText);

// The share card's text: the body without its kept comment.
QString shareCardBodyText(const Memo &memo);

} // namespace MemoCardHandOffs
