#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Where each memo of the display list stands, by row identity: built once per change of
// the list so that selection counts and scrolling to a key never walk it.
class FeedRowIndex {
public:
    void rebuild(const QList<MemoEntry> &rows);

    int count() const { return m_count; }
    // Raised by every rebuild, so that what was derived from the index can tell it is stale.
    quint64 revision() const { return m_revision; }
    // The row of that identity or row key; -1 when no row carries it.
    int rowOf(qint64 identity) const { return m_rows.value(identity, -1); }
    int rowOfKey(const QString &rowKey) const;
    // The identity of every displayed memo.
    QSet<qint64> identities() const;

private:
    QHash<qint64, int> m_rows;
    int m_count = 0;
    quint64 m_revision = 0;
};
