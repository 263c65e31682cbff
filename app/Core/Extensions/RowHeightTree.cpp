/*
 * Keeps row heights together with partial sums that answer offset queries. m_heights, m_tree and
 * m_total must always agree: setHeight() patches all three, while assign() and a splice that
 * changes the row count end in build(). offsetOf() and rowAt() only read the sums.
 */
#include "Core/Extensions/RowHeightTree.h"

#include <algorithm>

namespace {

int lowestBit(int index)
{
    // In two's complement this isolates the lowest set bit: 6 gives 2, 12 gives 4.
    return index & -index;
}

} // namespace

void RowHeightTree::reset(int count, int height)
{
    assign(QList<int>(count, height));
}

void RowHeightTree::assign(const QList<int> &heights)
{
    m_heights = heights;
    build();
}

void RowHeightTree::splice(int row, int removed, const QList<int> &inserted)
{
    const int replaced = qMin(removed, int(inserted.size()));
    // Rows replaced one for one move nothing: their heights change in place.
    if (removed == int(inserted.size())) {
        for (int i = 0; i < replaced; ++i)
            setHeight(row + i, inserted.at(i));
        return;
    }
    // Overlapping rows are overwritten first, so only the surplus shifts the list. With 2 removed
    // and 5 inserted, 2 are overwritten and 3 new slots are opened and filled.
    for (int i = 0; i < replaced; ++i)
        m_heights[row + i] = inserted.at(i);
    if (removed > replaced)
        m_heights.remove(row + replaced, removed - replaced);
    else if (int(inserted.size()) > replaced)
        m_heights.insert(row + replaced, inserted.size() - replaced, 0);
    for (int i = replaced; i < int(inserted.size()); ++i)
        m_heights[row + i] = inserted.at(i);
    // Later rows have moved to other indices, so the old sums no longer cover the right rows.
    build();
}

void RowHeightTree::build()
{
    const int n = int(m_heights.size());
    m_tree.resize(n + 1);
    std::fill(m_tree.begin(), m_tree.end(), 0);
    m_total = 0;
    // Ascending order means a node is complete before it is added to its parent. Heights 3, 5, 2,
    // 4 give the sums 3, 8, 2, 14.
    for (int i = 1; i <= n; ++i) {
        m_tree[i] += m_heights.at(i - 1);
        m_total += m_heights.at(i - 1);
        const int parent = i + lowestBit(i);
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
}

void RowHeightTree::setHeight(int row, int height)
{
    const qint64 delta = qint64(height) - m_heights.at(row);
    if (delta == 0)
        return;
    m_heights[row] = height;
    m_total += delta;
    // Visits just the nodes that cover the row: for row 0 of 4, nodes 1, 2 and 4.
    for (int i = row + 1; i < m_tree.size(); i += lowestBit(i))
        m_tree[i] += delta;
}

qint64 RowHeightTree::offsetOf(int row) const
{
    qint64 sum = 0;
    // With those heights, offsetOf(3) adds node 3 (2) and node 2 (8) to get 10.
    for (int i = qMin(row, count()); i > 0; i -= lowestBit(i))
        sum += m_tree.at(i);
    return sum;
}

int RowHeightTree::rowAt(qint64 offset) const
{
    const int n = count();
    if (n == 0)
        return -1;
    if (offset <= 0)
        return 0;
    // Descends the tree to the largest prefix of rows whose heights sum to at most `offset`.
    int position = 0;
    qint64 remaining = offset;
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    // Needs heights that are not negative. With the same heights and offset 8, step 4 fails (14 >
    // 8), step 2 fits and leaves 0, step 1 fails (2 > 0), so the answer is row 2, which starts at
    // 8.
    for (; step > 0; step /= 2) {
        const int next = position + step;
        if (next <= n && m_tree.at(next) <= remaining) {
            position = next;
            remaining -= m_tree.at(next);
        }
    }
    // `position` rows lie wholly at or above the offset; the offset falls in the next one.
    return qMin(position, n - 1);
}
