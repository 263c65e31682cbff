/*
 * Compares whole composed summary sentences for overviews that hold nothing but totals and tags,
 * covering a month with no tags, with up to three, and with more than are named.
 */
#include "Browser/MonthOverview/MonthSummarySentence.h"

#include <gtest/gtest.h>

namespace {

MonthOverview withThreads(int days, int memos, const QStringList &tags)
{
    MonthOverview overview;
    overview.totalDays = days;
    overview.totalMemos = memos;
    // The second field gets the part after the last slash, 周报 for 工作/周报, while the expected
    // sentences print the full path.
    for (const QString &tag : tags)
        overview.threads.append(TagThread{tag, tag.section(u'/', -1), {}, 0, 0, 0, {}});
    return overview;
}

} // namespace

TEST(MonthSummarySentence, NamesAtMostTheFirstThreeThreadTags)
{
    const struct {
        MonthOverview overview;
        QString sentence;
    } cases[] = {
        {withThreads(12, 30, {"读书", "工作/周报"}), "12 天、30 条笔记，主要围绕：读书、工作/周报。"},
        {withThreads(3, 4, {}), "3 天、4 条笔记，没有形成连续标签脉络。"},
        {withThreads(5, 9, {"一"}), "5 天、9 条笔记，主要围绕：一。"},
        {withThreads(20, 1234, {"a", "b", "c", "d"}), "20 天、1234 条笔记，主要围绕：a、b、c。"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MonthSummarySentence::compose(c.overview), c.sentence);
}
