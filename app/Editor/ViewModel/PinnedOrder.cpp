/*
 * Sorts a timeline's pinned memos into groups by rank() and keeps only their indices. page() shows
 * those entries first and fills the rest of the page with unpinned ones. The indices must keep
 * matching the timeline, so a change to its entries calls for spliceUnpinned() or a new
 * PinnedOrder.
 */
#include "Editor/ViewModel/PinnedOrder.h"

#include <algorithm>
#include <array>

namespace {

constexpr int unpinnedRank = 3;

int rank(const Memo &memo)
{
    // Locked and pinned gives 0, locked only 1, pinned only 2, neither 3 (unpinnedRank).
    return (memo.lockedOnTop ? 0 : 2) + (memo.pinned ? 0 : 1);
}

} // namespace

PinnedOrder::PinnedOrder(const QList<MemoEntry> &entries)
{
    std::array<QList<qsizetype>, unpinnedRank> groups;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int group = rank(entries.at(i).memo);
        if (group < unpinnedRank)
            groups[group].append(i);
    }
    for (const QList<qsizetype> &group : groups)
        m_pinned.append(group);
}

QList<MemoEntry> PinnedOrder::page(const QList<MemoEntry> &entries, qsizetype limit) const
{
    const qsizetype size = std::min(limit, entries.size());
    if (m_pinned.isEmpty())
        return size == entries.size() ? entries : entries.first(size);
    QList<MemoEntry> shown;
    shown.reserve(size);
    for (qsizetype i = 0; i < m_pinned.size() && shown.size() < size; ++i)
        shown.append(entries.at(m_pinned.at(i)));
    for (qsizetype i = 0; i < entries.size() && shown.size() < size; ++i) {
        if (rank(entries.at(i).memo) == unpinnedRank)
            shown.append(entries.at(i));
    }
    return shown;
}

bool PinnedOrder::showsFirst(const Memo &memo)
{
    return rank(memo) < unpinnedRank;
}

bool PinnedOrder::sameGroup(const Memo &a, const Memo &b)
{
    return rank(a) == rank(b);
}

qsizetype PinnedOrder::unpinnedBefore(qsizetype index) const
{
    // m_pinned runs in group order, not ascending, so each index is compared: with pins {7, 2},
    // index 5 gives 5 - 1 = 4.
    const auto pinnedBefore =
        std::count_if(m_pinned.cbegin(), m_pinned.cend(), [index](qsizetype pinned) { return pinned < index; });
    return index - pinnedBefore;
}

void PinnedOrder::spliceUnpinned(qsizetype index, qsizetype removed, qsizetype inserted)
{
    for (qsizetype &pinned : m_pinned) {
        // With pins {7, 2}, replacing 1 entry at index 3 by 3 moves 7 to 9 and leaves 2.
        if (pinned >= index + removed)
            pinned += inserted - removed;
    }
}
