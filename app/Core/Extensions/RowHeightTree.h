#pragma once

#include <QList>

// The heights of a list's rows in a Fenwick tree, so that the offset of a row and the row
// at an offset are both found in O(log n), and one height changes in O(log n). A feed of a
// hundred thousand memos scrolls and remeasures without walking the list.
class RowHeightTree {
public:
    // `count` rows, each `height` tall.
    void reset(int count, int height);
    // Builds the tree from every row's height in O(n).
    void assign(const QList<int> &heights);

    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights.at(row); }
    void setHeight(int row, int height);
    // `removed` rows at `row` give way to rows of `inserted` heights. The heights move as one
    // block and the sums are built again in one pass over them: no row is asked for again.
    void splice(int row, int removed, const QList<int> &inserted);

    // The sum of all heights.
    qint64 total() const { return m_total; }
    // The sum of the heights of the rows above `row` (0 for the first; total() for count()).
    qint64 offsetOf(int row) const;
    // The row covering `offset`: the last row whose offset is at most `offset`; 0 for a
    // negative offset, the last row past the end, -1 when there are no rows.
    int rowAt(qint64 offset) const;

private:
    void build();

    QList<int> m_heights;
    // 1-based Fenwick sums: m_tree[i] covers rows (i - lowbit(i), i].
    QList<qint64> m_tree;
    qint64 m_total = 0;
};
