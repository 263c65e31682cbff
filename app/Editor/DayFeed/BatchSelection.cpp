/*
 * Stores each pick as a row key with its row identity, and looks the identities up in the feed's
 * row index whenever a count or the memos are wanted. The count, the all-selected test and
 * collect() share displayedRows(), so they agree on which picks are displayed.
 */
#include "Editor/DayFeed/BatchSelection.h"

#include "Core/MemoRowKey.h"
#include "Editor/DayFeed/DayFeedRows.h"
#include "Editor/DayFeed/FeedRowIndex.h"

#include <algorithm>

void BatchSelection::begin()
{
    if (m_selecting)
        return;
    m_selecting = true;
    Q_EMIT changed();
}

void BatchSelection::exit()
{
    if (!m_selecting && m_keys.isEmpty())
        return;
    m_selecting = false;
    m_keys.clear();
    Q_EMIT changed();
}

void BatchSelection::toggle(const QString &rowKey)
{
    if (m_keys.remove(rowKey) == 0)
        m_keys.insert(rowKey, DayFeedRows::identityOfKey(rowKey).value_or(-1));
    Q_EMIT changed();
}

QList<int> BatchSelection::displayedRows(const FeedRowIndex &displayed) const
{
    QList<int> rows;
    for (const qint64 identity : m_keys) {
        const int row = displayed.rowOf(identity);
        if (row >= 0)
            rows.append(row);
    }
    return rows;
}

int BatchSelection::displayedCount(const FeedRowIndex &displayed) const
{
    return int(displayedRows(displayed).size());
}

bool BatchSelection::isAllSelected(const FeedRowIndex &displayed) const
{
    // Without the first test an empty feed would count as fully selected, 0 being equal to 0.
    return displayed.count() > 0 && displayedCount(displayed) == displayed.count();
}

void BatchSelection::toggleSelectAll(const QList<MemoEntry> &rows, const FeedRowIndex &displayed)
{
    // Read before the picks are cleared; afterwards it would be false and a second press could
    // never deselect.
    const bool clear = isAllSelected(displayed);
    m_keys.clear();
    if (!clear) {
        m_keys.reserve(rows.size());
        for (const MemoEntry &entry : rows)
            m_keys.insert(MemoRowKey::make(entry.date, entry.memo->seqNumber),
                          DayFeedRows::rowIdentity(entry.date, entry.memo->seqNumber));
    }
    Q_EMIT changed();
}

QList<MemoEntry> BatchSelection::collect(const QList<MemoEntry> &rows, const FeedRowIndex &displayed) const
{
    // Picks come in no display order, so their row numbers are sorted. `rows` must be the list
    // `displayed` indexes, because those numbers are used as positions in it.
    QList<int> picked = displayedRows(displayed);
    std::sort(picked.begin(), picked.end());
    QList<MemoEntry> memos;
    memos.reserve(picked.size());
    for (const int row : picked)
        memos.append(rows.at(row));
    return memos;
}
