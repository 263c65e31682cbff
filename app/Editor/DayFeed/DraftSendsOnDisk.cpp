#include "Editor/DayFeed/DraftSendsOnDisk.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/MemoStore.h"
#include "Editor/DayFeed/ComposerContent.h"

#include <QHash>
#include <QList>
#include <optional>

namespace DraftSendsOnDisk {

namespace {

// The memos of the days the sends went to, each day read once: a run's sends mostly share it.
class SentDays {
public:
    explicit SentDays(const DayStore &days) : m_days(days) {}

    // The memo `send` wrote, as it stands in its day; nothing when it is not there, or when
    // its file or day cannot be read (the send then goes back rather than be lost).
    std::optional<Memo> landed(const DraftStore::SendsOnTheirWay::Send &send)
    {
        try {
            if (send.editedMemo) {
                const std::optional<Memo> onDisk = m_days.memoStore().read(send.day, send.editedMemo->seqNumber);
                return onDisk == send.editedMemo ? onDisk : std::nullopt;
            }
            auto listed = m_listed.constFind(send.day);
            if (listed == m_listed.cend())
                listed = m_listed.insert(send.day, m_days.listMemos(send.day));
            for (const Memo &memo : *listed) {
                if (memo.memoId == send.memoId)
                    return memo;
            }
        } catch (...) {
            qCWarning(Logger::app) << "Looking for a sent memo failed:" << ZaveloError::describe(std::current_exception());
        }
        return std::nullopt;
    }

private:
    const DayStore &m_days;
    QHash<QDate, QList<Memo>> m_listed;
};

} // namespace

Outcome settle(const DraftStore::QuickInputDraft &draft, const DayStore &days)
{
    Outcome outcome{draft, {}};
    if (!draft.sendsOnTheirWay)
        return outcome;
    SentDays sentDays(days);
    QList<ComposerContent> unsent;
    QList<std::pair<Memo, QDate>> created;
    for (const DraftStore::SendsOnTheirWay::Send &send : draft.sendsOnTheirWay->sends) {
        const std::optional<Memo> memo = sentDays.landed(send);
        if (!memo)
            unsent.append(ComposerContent::fromRecord(send.taken));
        else if (send.memoId)
            created.append({*memo, send.day});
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
