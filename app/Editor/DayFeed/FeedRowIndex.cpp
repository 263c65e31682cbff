#include "Editor/DayFeed/FeedRowIndex.h"

#include "Editor/DayFeed/DayFeedRows.h"

void FeedRowIndex::rebuild(const QList<MemoEntry> &rows)
{
    ++m_revision;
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

QSet<qint64> FeedRowIndex::identities() const
{
    QSet<qint64> all;
    all.reserve(m_rows.size());
    for (auto row = m_rows.keyBegin(); row != m_rows.keyEnd(); ++row)
        all.insert(*row);
    return all;
}
