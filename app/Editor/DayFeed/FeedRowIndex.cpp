#include "Editor/DayFeed/FeedRowIndex.h"

#include "Editor/DayFeed/DayFeedRows.h"

void FeedRowIndex::rebuild(const QList<MemoEntry> &rows)
{
    m_rows.clear();
    m_rows.reserve(rows.size());
    m_count = int(rows.size());
    // A memo listed twice keeps its first row.
    for (int row = m_count - 1; row >= 0; --row)
        m_rows.insert(DayFeedRows::rowIdentity(rows.at(row).date, rows.at(row).memo->seqNumber), row);
}

int FeedRowIndex::rowOfKey(const QString &rowKey) const
{
    const auto identity = DayFeedRows::identityOfKey(rowKey);
    return identity ? rowOf(*identity) : -1;
}
