#pragma once

#include "Core/Extensions/ListSplice.h"
#include "Core/Storage/Search/MemoEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Where each memo of the display list stands, by row identity, so that selection counts and
// scrolling to a key never walk the list. Built once for a new list; a change of a few rows
// is kept as its splices and the rows they inserted, and a lookup follows the row it found
// through the splices since: one memo arriving in a long list costs that memo, not the list.
// After many such changes, or one inserting many rows, the index is built again.
class FeedRowIndex {
public:
    void rebuild(const QList<MemoEntry> &rows);
    // `rows` is the list after `splices` (applied in order) changed the one indexed: only the
    // inserted rows are read.
    void splice(const QList<MemoEntry> &rows, const ListSplices &splices);

    int count() const { return m_count; }
    // Raised by every change, so that what was derived from the index can tell it is stale.
    quint64 revision() const { return m_revision; }
    // The row of that identity or row key; -1 when no row carries it.
    int rowOf(qint64 identity) const;
    int rowOfKey(const QString &rowKey) const;
    // The identity of every displayed memo.
    QSet<qint64> identities() const;

    // Splices kept before the index is built again.
    static constexpr qsizetype maximumSplices = 32;
    static constexpr qsizetype maximumInserted = 1000;

private:
    // Where `row`, a row before the splices from `first` on, stands after them; -1 when gone.
    int follow(int row, qsizetype first) const;

    // The rows of the last rebuild.
    QHash<qint64, int> m_rows;
    ListSplices m_splices;
    // Rows inserted since: their row once the first `splices` splices were applied.
    struct Inserted {
        int row = -1;
        qsizetype splices = 0;
    };
    QHash<qint64, Inserted> m_inserted;
    int m_count = 0;
    quint64 m_revision = 0;
};
