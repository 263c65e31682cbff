#include "Editor/DayFeed/DraftSendsOnDisk.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/MemoStore.h"
#include "Editor/DayFeed/ComposerContent.h"

#include <optional>

namespace DraftSendsOnDisk {

namespace {

// The new memo of `send` as it stands in its day; nothing when it is not there, or when the
// day cannot be read.
std::optional<Memo> createdMemo(const DraftStore::SendsOnTheirWay::Send &send, const DayStore &days)
{
    try {
        for (const Memo &memo : days.listMemos(send.day)) {
            if (memo.memoId == send.memoId)
                return memo;
        }
    } catch (...) {
        qCWarning(Logger::app) << "Looking for a sent memo failed:" << ZaveloError::describe(std::current_exception());
    }
    return std::nullopt;
}

} // namespace

bool hasLanded(const DraftStore::SendsOnTheirWay::Send &send, const DayStore &days)
{
    if (!send.editedMemo)
        return createdMemo(send, days).has_value();
    try {
        return days.memoStore().read(send.day, send.editedMemo->seqNumber) == send.editedMemo;
    } catch (...) {
        qCWarning(Logger::app) << "Looking for a sent memo failed:" << ZaveloError::describe(std::current_exception());
        return false;
    }
}

Outcome settle(const DraftStore::QuickInputDraft &draft, const DayStore &days)
{
    Outcome outcome{draft, {}};
    if (!draft.sendsOnTheirWay)
        return outcome;
    QList<ComposerContent> unsent;
    QList<std::pair<Memo, QDate>> created;
    for (const DraftStore::SendsOnTheirWay::Send &send : draft.sendsOnTheirWay->sends) {
        if (send.memoId) {
            if (const std::optional<Memo> memo = createdMemo(send, days)) {
                created.append({*memo, send.day});
                continue;
            }
        } else if (hasLanded(send, days)) {
            continue;
        }
        unsent.append(ComposerContent::fromRecord(send.taken));
    }
    const ComposerContent content =
        ComposerContent::putBackInOrder(unsent, ComposerContent::fromRecord(draft.sendsOnTheirWay->composer));
    outcome.draft.setContent(content.toRecord());
    outcome.draft.sendsOnTheirWay.reset();

    // As a send that lands in this run leaves them: the copy in the memo's day is its own.
    for (const auto &[memo, memoDay] : std::as_const(created)) {
        for (const QString &name : memo.attachments()) {
            const auto stored = draft.pendingAttachmentDates.constFind(name);
            if (stored == draft.pendingAttachmentDates.constEnd() || content.pendingAttachments.contains(name))
                continue;
            if (stored->date() != memoDay)
                outcome.copiesLeftBehind.append({name, stored->date()});
        }
    }
    return outcome;
}

} // namespace DraftSendsOnDisk
