#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QList>

// The feed's pin groups of one timeline: the indices of its locked and pinned memos in
// display order (locked and pinned, locked only, pinned only), each group in timeline
// order; every other memo follows in timeline order. Found once per timeline (off the main
// thread for loads), so that a page of the feed is built from the page's entries alone.
class PinnedOrder {
public:
    PinnedOrder() = default;
    explicit PinnedOrder(const QList<MemoEntry> &entries);

    // The first `limit` entries of `entries` (the timeline this order was found for) in
    // display order. Without pins the page shares the timeline's storage.
    QList<MemoEntry> page(const QList<MemoEntry> &entries, qsizetype limit) const;

    // Whether the memo is shown among the pinned groups, ahead of the rest.
    static bool showsFirst(const Memo &memo);
    // Whether the two memos belong to the same group.
    static bool sameGroup(const Memo &a, const Memo &b);
    // The place among the pinned groups of the timeline's entry at `index`; -1 when unpinned.
    qsizetype pinnedRowOf(qsizetype index) const { return m_pinned.indexOf(index); }
    // How many memos the pinned groups hold.
    qsizetype pinnedCount() const { return m_pinned.size(); }
    // How many of the timeline's entries before `index` are shown after the pinned groups.
    qsizetype unpinnedBefore(qsizetype index) const;
    // `removed` entries at `index`, none of them pinned, gave way to `inserted` entries none
    // of which is pinned: the pinned entries after them move along, in O(pinned memos).
    void spliceUnpinned(qsizetype index, qsizetype removed, qsizetype inserted);

private:
    QList<qsizetype> m_pinned;
};
