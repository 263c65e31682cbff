/*
 * Checks the pure computation from a list of memos to a month's numbers and tag threads. Each test
 * hands compute() a year, a month and entries, and compares the returned MonthOverview; no
 * executor or event loop is involved. The first test covers the counts, the others the threads:
 * which tags become one, in what order they stand, and what their entries hold.
 */
#include "Browser/MonthOverview/MonthOverviewStore.h"
#include "OverviewEntries.h"

#include <gtest/gtest.h>

namespace {

QDate march(int day)
{
    return QDate(2026, 3, day);
}

// Keeps the order of the threads, so comparing the result checks their sorting as well as their
// selection.
QStringList threadTags(const MonthOverview &overview)
{
    QStringList tags;
    for (const TagThread &thread : overview.threads)
        tags.append(thread.tag);
    return tags;
}

// The pointer leads into overview.threads, so it is valid only while that overview lives
// unchanged; it is null when no thread has the tag.
const TagThread *threadOf(const MonthOverview &overview, const QString &tag)
{
    for (const TagThread &thread : overview.threads)
        if (thread.tag == tag)
            return &thread;
    return nullptr;
}

} // namespace

TEST(MonthOverviewStore, CountsOnlyTheMonthAskedFor)
{
    const MonthOverview overview = MonthOverviewStore::compute(2026, 3, {
        overviewEntry(QDate(2026, 4, 1), 1, "四月"),
        overviewEntry(march(31), 1, "今天 meeting 3 次 don't"),
        overviewEntry(march(15), 1, "x", {}, "09:00", {"A1B2C3D4.m4a", "X.MP3", "scan.pdf", "notes"}),
        overviewEntry(march(1), 2, ""),
        overviewEntry(march(1), 1, ""),
        overviewEntry(QDate(2025, 3, 1), 1, "去年"),
    });
    EXPECT_EQ(overview.dailyCounts, (QMap<int, int>{{1, 2}, {15, 1}, {31, 1}}));
    // The two empty memos of March 1 count as memos and make their day count; April 2026 and March
    // 2025 stay out.
    EXPECT_EQ(overview.totalMemos, 4);
    EXPECT_EQ(overview.totalDays, 3);
    // The memo of the 31st gives 5 and "x" gives 1, while the empty bodies add nothing.
    EXPECT_EQ(overview.totalWords, 5 + 1);
    EXPECT_EQ(overview.totalAttachments, 4);
    // A1B2C3D4.m4a and X.MP3, so the case of the extension does not matter. The PDF and the name
    // without an extension count only in the total.
    EXPECT_EQ(overview.audioAttachments, 2);

    const MonthOverview empty = MonthOverviewStore::compute(2026, 5, {overviewEntry(march(1), 1, "x")});
    EXPECT_TRUE(empty.dailyCounts.isEmpty());
    EXPECT_EQ(empty.totalMemos, 0);
    EXPECT_TRUE(empty.threads.isEmpty());
}

TEST(MonthOverviewStore, WorkedExampleThreadsAndCoveredRoot)
{
    const MonthOverview overview = MonthOverviewStore::compute(2026, 3, {
        overviewEntry(march(12), 4, "# 只有标题", {"读书", "_image_only"}),
        overviewEntry(march(10), 3, "读了一章", {"读书"}),
        overviewEntry(march(10), 2, "周报二", {"工作/周报", "工作"}),
        overviewEntry(march(3), 1, "周报一", {"工作", "工作/周报"}),
    });
    // 工作 is on the 3rd and the 10th, but each time beside 工作/周报, so the sub-tag covers it and the
    // root gets no thread.
    EXPECT_EQ(threadTags(overview), (QStringList{"工作/周报", "读书"}));
    const TagThread &weekly = overview.threads[0];
    EXPECT_EQ(weekly.displayName, "周报");
    EXPECT_EQ(weekly.days, (QSet<int>{3, 10}));
    EXPECT_EQ(weekly.count, 2);
    const TagThread &reading = overview.threads[1];
    // The memo of the 12th is a lone heading and yields no preview line. Its day still counts,
    // which gives 读书 its second day and makes lastDay 12.
    EXPECT_EQ(reading.count, 1) << "a memo without a preview line adds its day only";
    EXPECT_EQ(reading.firstDay, 10);
    EXPECT_EQ(reading.lastDay, 12);
    ASSERT_EQ(reading.entries.size(), 1);
    // Without a memoId the id is made of day and number, here "10-3".
    EXPECT_EQ(reading.entries[0], (ThreadEntry{"10-3", march(10), 10, "09:00", 3, "读了一章"}));
}

TEST(MonthOverviewStore, ThreadEdgeCases)
{
    // A thread needs two different days, so two memos on March 2 make none. A root goes only if a
    // sub-tag accompanies it every time: the memo of the 7th with 项目 alone brings it back. The
    // rule is for roots, so a/b stays beside a/b/c. With equal days and counts, a/x comes before
    // b.
    const struct {
        const char *name;
        QList<MemoEntry> entries;
        QStringList threads;
    } cases[] = {
        {"one day only", {overviewEntry(march(2), 2, "a", {"一天"}), overviewEntry(march(2), 1, "b", {"一天"})}, {}},
        {"reserved tag", {overviewEntry(march(5), 1, "a", {"_x"}), overviewEntry(march(2), 1, "b", {"_x"})}, {}},
        {"root always with its sub-tag",
         {overviewEntry(march(5), 1, "a", {"项目", "项目/甲"}), overviewEntry(march(2), 1, "b", {"项目/甲", "项目"})},
         {"项目/甲"}},
        {"root once alone",
         {overviewEntry(march(7), 1, "c", {"项目"}), overviewEntry(march(5), 1, "a", {"项目", "项目/甲"}),
          overviewEntry(march(2), 1, "b", {"项目/甲", "项目"})},
         {"项目", "项目/甲"}},
        {"middle level kept",
         {overviewEntry(march(5), 1, "a", {"a/b", "a/b/c"}), overviewEntry(march(2), 1, "b", {"a/b", "a/b/c"})},
         {"a/b", "a/b/c"}},
        {"ties by tag",
         {overviewEntry(march(5), 1, "a", {"b", "a/x"}), overviewEntry(march(2), 1, "b", {"a/x", "b"})},
         {"a/x", "b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(threadTags(MonthOverviewStore::compute(2026, 3, c.entries)), c.threads) << c.name;
}

TEST(MonthOverviewStore, ThreadEntriesLatestDayFirstAndATagListedTwiceCountsOnce)
{
    MemoEntry withId = overviewEntry(march(12), 9, "第二条", {"读书"});
    // Gives one memo an id of its own, which the thread entry has to carry instead of the "12-9"
    // made from day and number.
    withId.memo.edit().memoId = QStringLiteral("memo_b");
    const MonthOverview overview = MonthOverviewStore::compute(2026, 3, {
        overviewEntry(march(12), 8, "第一条", {"读书", "读书"}),
        overviewEntry(march(3), 7, "第三条", {"读书"}),
        withId,
    });
    const TagThread *reading = threadOf(overview, "读书");
    ASSERT_TRUE(reading);
    // One for each memo: the first lists 读书 twice and still adds only one.
    EXPECT_EQ(reading->count, 3);
    QStringList ids;
    for (const ThreadEntry &entry : reading->entries)
        ids.append(entry.id);
    // The 12th comes before the 3rd, but within the 12th memo 8 stays ahead of memo 9: days run
    // backwards, the memos of a day forwards.
    EXPECT_EQ(ids, (QStringList{"12-8", "memo_b", "3-7"}));
}
