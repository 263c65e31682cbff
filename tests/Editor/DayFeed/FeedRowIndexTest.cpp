#include "Editor/DayFeed/FeedRowIndex.h"
#include "Editor/DayFeed/DayFeedRows.h"

#include <gtest/gtest.h>

namespace {

MemoEntry entry(int number)
{
    Memo memo = Memo::empty(number % 1000 + 1);
    return MemoEntry(QDate(2026, 1, 1).addDays(-number / 1000), memo);
}

qint64 identityOf(const MemoEntry &row)
{
    return DayFeedRows::rowIdentity(row.date, row.memo->seqNumber);
}

// Applied to a list as the feed's rows change in place.
void apply(QList<MemoEntry> &rows, const ListSplice &splice, int &next)
{
    rows.remove(splice.position, splice.removed);
    for (qsizetype i = 0; i < splice.inserted; ++i)
        rows.insert(splice.position + i, entry(next++));
}

// An index kept by splices answers as one built from the rows, over a long run of changes
// (rows arriving, going, replaced, several at once) that passes the point where it is built
// again; a row replaced by the same memo stays found.
TEST(FeedRowIndexTest, SplicedIndexAgreesWithOneBuiltFromTheRows)
{
    QList<MemoEntry> rows;
    int next = 0;
    for (; next < 40; ++next)
        rows.append(entry(next));
    FeedRowIndex index;
    index.rebuild(rows);

    const ListSplices steps[] = {
        {{0, 0, 1}},             // a memo written
        {{5, 1, 0}},             // one gone
        {{7, 1, 1}},             // one replaced
        {{0, 0, 1}, {40, 1, 0}}, // written while the last leaves the page
        {{40, 0, 3}},            // a page more
        {{2, 3, 1}, {0, 1, 2}},  // splices over each other's rows
        {},                      // nothing changed
    };
    for (int round = 0; round < 3 * int(FeedRowIndex::maximumSplices); ++round) {
        const ListSplices &splices = steps[round % std::size(steps)];
        for (const ListSplice &splice : splices)
            apply(rows, splice, next);
        const quint64 revision = index.revision();
        index.splice(rows, splices);
        EXPECT_GT(index.revision(), revision);

        FeedRowIndex built;
        built.rebuild(rows);
        ASSERT_EQ(index.count(), rows.size()) << round;
        for (int row = 0; row < rows.size(); ++row)
            ASSERT_EQ(index.rowOf(identityOf(rows.at(row))), row) << round << " row " << row;
        ASSERT_EQ(index.identities(), built.identities()) << round;
        ASSERT_EQ(index.rowOf(identityOf(entry(next + 5))), -1);
    }

    // An edit keeps the memo's identity: the replaced row is found where it was.
    const MemoEntry kept = rows.at(3);
    rows[3] = MemoEntry(kept.date, Memo::empty(kept.memo->seqNumber));
    index.splice(rows, {{3, 1, 1}});
    EXPECT_EQ(index.rowOf(identityOf(kept)), 3);
}

} // namespace
