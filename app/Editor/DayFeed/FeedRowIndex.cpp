/*
 * Maps memo identities to rows without rereading the list for small changes. Rows in m_rows count
 * from the last rebuild, rows in m_inserted from the splice count stored beside them; older
 * entries are not shifted when the list changes, lookups carry them forward with follow(). When
 * the splices do not add up to the given list, or grow too many, everything is rebuilt.
 */
#include "Editor/DayFeed/FeedRowIndex.h"

#include "Editor/DayFeed/DayFeedRows.h"

namespace {

qint64 identityOf(const MemoEntry &entry)
{
    return DayFeedRows::rowIdentity(entry.date, entry.memo->seqNumber);
}

} // namespace

void FeedRowIndex::rebuild(const QList<MemoEntry> &rows)
{
    ++m_revision;
    m_splices.clear();
    m_inserted.clear();
    m_rows.clear();
    m_rows.reserve(rows.size());
    m_count = int(rows.size());
    // A memo listed twice keeps its first row.
    for (int row = m_count - 1; row >= 0; --row)
        m_rows.insert(identityOf(rows.at(row)), row);
}

void FeedRowIndex::splice(const QList<MemoEntry> &rows, const ListSplices &splices)
{
    qsizetype count = m_count;
    qsizetype inserted = 0;
    bool fits = true;
    // Each splice is checked against the count the earlier ones left: removing 2 rows at 9 from a
    // list of 10 does not fit, as 11 exceeds 10.
    for (const ListSplice &splice : splices) {
        fits = fits && splice.position >= 0 && splice.removed >= 0 && splice.inserted >= 0
            && splice.position + splice.removed <= count;
        count += splice.inserted - splice.removed;
        inserted += splice.inserted;
    }
    // Rows inserted by the thousand (every memo shown at once) are indexed faster as a list.
    if (!fits || count != rows.size() || m_splices.size() + splices.size() > maximumSplices
        || inserted > qMax<qsizetype>(maximumInserted, count / 8)) {
        rebuild(rows);
        return;
    }
    ++m_revision;
    const qsizetype first = m_splices.size();
    m_splices.append(splices);
    m_count = int(rows.size());
    for (qsizetype i = 0; i < splices.size(); ++i) {
        const ListSplice &splice = splices.at(i);
        for (qsizetype offset = 0; offset < splice.inserted; ++offset) {
            // The source holds the rows after every splice: an inserted row is read where the
            // later splices moved it.
            const int row = follow(int(splice.position + offset), first + i + 1);
            if (row < 0)
                continue;
            const qint64 identity = identityOf(rows.at(row));
            const auto known = m_inserted.constFind(identity);
            // The uppermost row wins for a repeated identity; an entry whose row is gone is
            // replaced.
            if (known == m_inserted.cend() || follow(known->row, known->splices) < 0
                || follow(known->row, known->splices) > row)
                m_inserted.insert(identity, {row, m_splices.size()});
        }
    }
}

int FeedRowIndex::follow(int row, qsizetype first) const
{
    for (qsizetype i = first; i < m_splices.size() && row >= 0; ++i) {
        const ListSplice &splice = m_splices.at(i);
        if (row < splice.position)
            continue;
        // With 3 rows removed and 1 inserted at 10, row 9 stays, row 11 is gone and row 13 becomes
        // 11.
        row = row >= splice.position + splice.removed ? int(row + splice.inserted - splice.removed) : -1;
    }
    return row;
}

int FeedRowIndex::rowOf(qint64 identity) const
{
    int row = -1;
    if (const auto inserted = m_inserted.constFind(identity); inserted != m_inserted.cend())
        row = follow(inserted->row, inserted->splices);
    if (const auto indexed = m_rows.constFind(identity); indexed != m_rows.cend()) {
        // A moved memo's old row follows to -1, so its inserted row counts; if both still stand,
        // the upper one is returned.
        const int kept = follow(*indexed, 0);
        if (kept >= 0 && (row < 0 || kept < row))
            row = kept;
    }
    return row;
}

int FeedRowIndex::rowOfKey(const QString &rowKey) const
{
    const auto identity = DayFeedRows::identityOfKey(rowKey);
    return identity ? rowOf(*identity) : -1;
}

QSet<qint64> FeedRowIndex::identities() const
{
    QSet<qint64> all;
    all.reserve(m_rows.size() + m_inserted.size());
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row)
        if (m_splices.isEmpty() || follow(row.value(), 0) >= 0)
            all.insert(row.key());
    for (auto row = m_inserted.cbegin(); row != m_inserted.cend(); ++row)
        if (follow(row->row, row->splices) >= 0)
            all.insert(row.key());
    return all;
}
