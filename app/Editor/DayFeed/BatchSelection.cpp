#include "Editor/DayFeed/BatchSelection.h"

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
    if (!m_selecting && m_picked.isEmpty())
        return;
    m_selecting = false;
    m_picked.clear();
    picksChanged();
}

void BatchSelection::picksChanged()
{
    m_count = {};
    Q_EMIT changed();
}

bool BatchSelection::isSelected(const QString &rowKey) const
{
    const auto identity = DayFeedRows::identityOfKey(rowKey);
    return identity && isSelected(*identity);
}

void BatchSelection::toggle(const QString &rowKey)
{
    // A text that names no row still counts as a pick of nothing, so that it can be dropped again.
    const qint64 identity = DayFeedRows::identityOfKey(rowKey).value_or(-1);
    if (!m_picked.remove(identity))
        m_picked.insert(identity);
    picksChanged();
}

int BatchSelection::displayedCount(const FeedRowIndex &displayed) const
{
    if (m_count.index == &displayed && m_count.indexRevision == displayed.revision() && m_count.count >= 0)
        return m_count.count;
    int count = 0;
    for (const qint64 identity : m_picked)
        if (displayed.rowOf(identity) >= 0)
            ++count;
    m_count = {&displayed, displayed.revision(), count};
    return count;
}

bool BatchSelection::isAllSelected(const FeedRowIndex &displayed) const
{
    return displayed.count() > 0 && displayedCount(displayed) == displayed.count();
}

void BatchSelection::toggleSelectAll(const FeedRowIndex &displayed)
{
    const bool clear = isAllSelected(displayed);
    m_picked = clear ? QSet<qint64>() : displayed.identities();
    picksChanged();
}

QList<MemoEntry> BatchSelection::collect(const QList<MemoEntry> &rows, const FeedRowIndex &displayed) const
{
    QList<int> picked;
    for (const qint64 identity : m_picked) {
        const int row = displayed.rowOf(identity);
        if (row >= 0)
            picked.append(row);
    }
    std::sort(picked.begin(), picked.end());
    QList<MemoEntry> memos;
    memos.reserve(picked.size());
    for (const int row : picked)
        memos.append(rows.at(row));
    return memos;
}
