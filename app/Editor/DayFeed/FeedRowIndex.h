#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QHash>
#include <QList>
#include <QString>

// Where each memo of the display list stands, by row identity: built once per change of
// the list so that selection counts and scrolling to a key never walk it.
class FeedRowIndex {
public:
    void rebuild(const QList<MemoEntry> &rows);

    int count() const { return m_count; }
    // The row of that identity or row key; -1 when no row carries it.
    int rowOf(qint64 identity) const { return m_rows.value(identity, -1); }
    int rowOfKey(const QString &rowKey) const;

private:
    QHash<qint64, int> m_rows;
    int m_count = 0;
};
