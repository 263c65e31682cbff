/*
 * Splits a saved draft into what the composer held, the sends that landed and those that must come
 * back. The recorded composer content goes into the draft first, then each send is looked up on
 * disk, and last the landed new memos are matched with the pending files. Leftover copies are only
 * listed here, not deleted.
 */
#include "Editor/DayFeed/DraftSendsOnDisk.h"

#include "Core/Storage/Drafts/SendsOnTheirWay.h"
#include "Editor/ViewModel/LandedMemos.h"

#include <QSet>
#include <optional>

namespace DraftSendsOnDisk {

Outcome settle(const DraftStore::QuickInputDraft &draft, const DayStore &days)
{
    Outcome outcome{draft, {}, false, {}};
    if (!draft.sendsOnTheirWay)
        return outcome;
    const DraftStore::SendsOnTheirWay &record = *draft.sendsOnTheirWay;
    outcome.draft.setContent(record.composer);
    // Taken from the calendar day, so the edit keeps its date even if the stored moment falls on
    // another day in the present time zone.
    if (record.composerEditDay && outcome.draft.editingMemoDate)
        outcome.draft.editingMemoDate = record.composerEditDay->startOfDay();
    outcome.draft.sendsOnTheirWay.reset();
    outcome.composerIsReturnedSend = record.composerIsReturnedSend;

    // A run's sends mostly share their day: each is listed once.
    LandedMemos landed(days);
    QList<std::pair<Memo, QDate>> created;
    for (const DraftStore::SendsOnTheirWay::Send &send : record.sends) {
        // A send without a memoId counts as an edit and must carry editedMemo, which is
        // dereferenced untested.
        const std::optional<Memo> memo =
            send.memoId ? landed.created(send.day, *send.memoId) : landed.edited(send.day, *send.editedMemo);
        if (!memo)
            outcome.unlanded.append(ReturnedSend{send, ReturnedSend::unlandedFailure()});
        else if (send.memoId)
            created.append({*memo, send.day});
    }

    // As a send that lands in this run leaves them: the copy in the memo's day is its own.
    QSet<QString> stillPending = record.composer.attachmentNames();
    for (const ReturnedSend &unlanded : std::as_const(outcome.unlanded))
        stillPending.unite(unlanded.sent.taken.attachmentNames());
    for (const auto &[memo, memoDay] : std::as_const(created)) {
        for (const QString &name : memo.attachments()) {
            const auto stored = draft.pendingAttachmentDates.constFind(name);
            if (stored == draft.pendingAttachmentDates.constEnd() || stillPending.contains(name))
                continue;
            // For a memo of Tuesday, a file pending under Monday is listed; one pending under
            // Tuesday is the memo's own.
            if (stored->date() != memoDay)
                outcome.copiesLeftBehind.append({name, stored->date()});
        }
    }
    return outcome;
}

} // namespace DraftSendsOnDisk
