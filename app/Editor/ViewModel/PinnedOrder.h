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

private:
    QList<qsizetype> m_pinned;
};
