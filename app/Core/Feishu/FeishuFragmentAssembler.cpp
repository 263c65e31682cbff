/*
 * Collects the fragments of a message in a set with one slot per fragment, and hands back the
 * joined bytes once every slot is filled. A set leaves the list when it completes, when its timer
 * fires or when the limits push it out. There is no lock, so add and the timer callback must run
 * on the same thread.
 */
#include "Core/Feishu/FeishuFragmentAssembler.h"

#include "Core/Extensions/Logger.h"

namespace {

void FeishuFragmentAssemblerOutOfRange(qint64 sum, qint64 seq)
{
    qCCritical(Logger::feishu).noquote() << QStringLiteral("分片超出范围，丢弃 sum=%1 seq=%2").arg(sum).arg(seq);
}

} // namespace

FeishuFragmentAssembler::FeishuFragmentAssembler(TimerKit::Scheduler scheduler) : m_scheduler(std::move(scheduler)) {}

FeishuFragmentAssembler::~FeishuFragmentAssembler()
{
    // The callbacks capture this, so pending ones are cancelled before the members go.
    for (const Set &set : m_sets)
        if (set.cancelExpiry)
            set.cancelExpiry();
}

std::optional<QByteArray> FeishuFragmentAssembler::add(const QString &messageId, qint64 sum, qint64 seq,
                                                       const QByteArray &payload)
{
    auto found = std::find_if(m_sets.begin(), m_sets.end(), [&](const Set &set) { return set.messageId == messageId; });
    if (found == m_sets.end()) {
        // This must precede the allocation below, which is sized by sum. The seq test also rejects
        // a sum of zero or less: with sum=0, seq=0 fails because 0 >= 0.
        if (sum > maxSlots || seq < 0 || seq >= sum) {
            FeishuFragmentAssemblerOutOfRange(sum, seq);
            return std::nullopt;
        }
        Set set{messageId, QList<std::optional<QByteArray>>(sum), {}};
        set.cancelExpiry = m_scheduler(timerContext(), expiry, [this, messageId] {
            // Looked up by id because an index would shift when older sets are removed.
            const auto index = std::find_if(m_sets.cbegin(), m_sets.cend(),
                                            [&](const Set &candidate) { return candidate.messageId == messageId; });
            if (index == m_sets.cend())
                return;
            qCCritical(Logger::feishu) << "分片超时未齐，丢弃";
            m_sets.removeAt(index - m_sets.cbegin());
        });
        m_sets.append(std::move(set));
        found = m_sets.end() - 1;
    } else if (seq < 0 || seq >= found->slots.size()) {
        FeishuFragmentAssemblerOutOfRange(sum, seq);
        return std::nullopt;
    }
    // A repeated seq overwrites its slot. An empty payload still counts as received, since
    // has_value tells it from a gap.
    found->slots[seq] = payload;
    const bool complete = std::all_of(found->slots.cbegin(), found->slots.cend(),
                                      [](const std::optional<QByteArray> &slot) { return slot.has_value(); });
    if (!complete) {
        // This may drop the very set just filled, so found must not be used afterwards.
        trimToLimits();
        return std::nullopt;
    }
    QByteArray joined;
    for (const auto &slot : std::as_const(found->slots))
        joined += *slot;
    qCInfo(Logger::feishu).noquote() << Logger::withPrivate(u"分片合包完成 msg_id=%1", messageId)
                                     << QStringLiteral("sum=%1").arg(found->slots.size());
    // Removal invalidates found, so joining and logging come first.
    dropAt(found - m_sets.begin());
    return joined;
}

qint64 FeishuFragmentAssembler::heldBytes() const
{
    qint64 total = 0;
    for (const Set &set : m_sets)
        for (const auto &slot : set.slots)
            total += slot ? slot->size() : 0;
    return total;
}

void FeishuFragmentAssembler::dropAt(qsizetype index)
{
    if (m_sets[index].cancelExpiry)
        m_sets[index].cancelExpiry();
    m_sets.removeAt(index);
}

void FeishuFragmentAssembler::trimToLimits()
{
    while (!m_sets.isEmpty() && (m_sets.size() > maxSets || heldBytes() > maxBytes)) {
        qCCritical(Logger::feishu) << "分片缓存超限，丢弃最早的一组";
        dropAt(0);
    }
}

QObject *FeishuFragmentAssembler::timerContext()
{
    if (!m_timerContext)
        m_timerContext = std::make_unique<QObject>();
    return m_timerContext.get();
}
