/*
 * Checks how ReviewComposer turns memos into a request for a monthly or yearly review: system
 * prompt, user message and the prefix for the reply. Most tests write memo files through
 * ReviewFixture and call compose, which reads them through the store and the index, while one
 * calls month directly with ready-made notes. Expected messages are compared in full or by their
 * start and end, so wording and blank lines matter. Periods without usable notes end in a
 * ReviewError.
 */
#include "AI/Reviews/ReviewComposer.h"
#include "AI/Reviews/ReviewError.h"
#include "AI/Reviews/ReviewFixture.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString column = QStringLiteral("个人专栏");

// Runs the step and returns the kind of its ReviewError, or nothing if it completes. Any other
// exception passes through and fails the calling test.
std::optional<ReviewError::Kind> failure(const std::function<void()> &step)
{
    try {
        step();
    } catch (const ReviewError &error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST(ReviewComposer, MonthMessageHoldsStatisticsEveryMemoAndTheLatestPreviousReview)
{
    ReviewFixture f;
    // Number 2 is put before number 1, but the message lists memos by day and then by number. The
    // tag 个人专栏/读书 does not exclude the memo, only the bare 个人专栏 tag does.
    f.put(QDate(2025, 3, 1), 2, QStringLiteral("读书笔记"), {QStringLiteral("个人专栏/读书")});
    f.put(QDate(2025, 3, 1), 1, QStringLiteral("  早起跑步\n"), {QStringLiteral("运动"), QStringLiteral("_flomo")});
    // A blank memo counts nowhere: the total stays at 3 notes and 运动 at 2 uses, although three
    // March memos carry that tag.
    f.put(QDate(2025, 3, 1), 3, QStringLiteral(" \n "), {QStringLiteral("运动")});
    // Both February reviews lie in March but carry the column tag, so they are not among the notes
    // and 2 March is not among the days. Of the two, the later one is used for the comparison.
    f.put(QDate(2025, 3, 2), 1, QStringLiteral("# 2025年2月总结·日记版\n\n旧的"),
          {column, QStringLiteral("个人专栏/月度总结/2025-02")}, QStringLiteral("2025-03-02T10:00:00+08:00"));
    f.put(QDate(2025, 3, 5), 1, QStringLiteral("# 2025年2月总结·日记版\n\n新的"),
          {column, QStringLiteral("个人专栏/月度总结/2025-02")}, QStringLiteral("2025-03-05T08:00:00+08:00"));
    f.put(QDate(2025, 3, 5), 2, QStringLiteral("晚上游泳"), {QStringLiteral("运动")});
    f.put(QDate(2025, 4, 1), 1, QStringLiteral("下个月"), {QStringLiteral("运动")});

    const ReviewRequest diary =
        ReviewComposer::compose(f.store, f.index, ReviewPeriod::ofMonth(2025, 3), ReviewStyle::diary);
    EXPECT_EQ(diary.systemPrompt, ReviewStyleKit::monthlyPrompt(ReviewStyle::diary));
    // The bodies appear trimmed, and tags starting with an underscore are left out of the tag
    // lines as well as the statistics.
    EXPECT_EQ(diary.userMessage.toStdString(),
              "以下是我 2025年3月 的日记全集，共 2 天，3 条笔记。\n高频标签：`运动`(2次) `个人专栏/读书`(1次)\n\n"
              "请按照要求生成一份高质量的月度总结。\n\n---\n\n"
              "### 3月1日 星期六\n\n早起跑步\n\n标签：`运动`\n\n---\n\n"
              "### 3月1日 星期六\n\n读书笔记\n\n标签：`个人专栏/读书`\n\n---\n\n"
              "### 3月5日 星期三\n\n晚上游泳\n\n标签：`运动`\n\n---\n\n"
              "以下是【上个月的总结】，仅供你做与上月的对比，请基于它做真实对比，不要当成本月内容复述：\n\n"
              "# 2025年2月总结·日记版\n\n新的");
    EXPECT_EQ(diary.replyPrefix, QString()) << "diary and warm replies stand alone";

    // For this style the same counts are also returned as a finished opening section in
    // replyPrefix.
    const ReviewRequest pro =
        ReviewComposer::compose(f.store, f.index, ReviewPeriod::ofMonth(2025, 3), ReviewStyle::proValue);
    EXPECT_EQ(pro.systemPrompt, ReviewStyleKit::monthlyPrompt(ReviewStyle::proValue));
    EXPECT_EQ(pro.replyPrefix.toStdString(),
              "## 数据总览\n- 本月共写了 2 天、3 条笔记\n- 高频标签：`运动`(2次) `个人专栏/读书`(1次)\n\n");
}

TEST(ReviewComposer, TopTagsKeepTheEightMostUsedInFirstSeenOrderAndSkipHiddenOnes)
{
    const QDate day(2025, 1, 6);
    // Nine visible tags compete for eight places: j and b are used twice, the other seven once.
    // Equal counts keep the order in which they were first seen, so i, the last new one, drops
    // out.
    QList<ReviewNote> notes{{day, QStringLiteral("a"), {"j", "_hidden", "b", "c", "d"}},
                            {day, QStringLiteral("b"), {"e", "f", "g", "h", "i", "b", "j"}}};
    const ReviewRequest request = ReviewComposer::month(notes, std::nullopt, 2025, 1, ReviewStyle::proPattern);
    EXPECT_TRUE(request.userMessage.startsWith(QStringLiteral(
        "以下是我 2025年1月 的日记全集，共 1 天，2 条笔记。\n高频标签：`j`(2次) `b`(2次) `c`(1次) `d`(1次) `e`(1次) "
        "`f`(1次) `g`(1次) `h`(1次)\n\n")))
        << request.userMessage.toStdString();
    // Without a previous review the message ends with the instruction to leave out comparisons.
    EXPECT_TRUE(request.userMessage.endsWith(
        QStringLiteral("\n\n（没有上个月的总结，凡是需要与上月对比的段落，请整段省略，不要编造。）")));

    // A note whose only tag is hidden is still part of the message, and the label for frequent
    // tags stays with nothing after it.
    const QList<ReviewNote> untagged{{day, QStringLiteral("只有隐藏标签"), {"_a"}}};
    const ReviewRequest bare = ReviewComposer::month(untagged, std::nullopt, 2025, 1, ReviewStyle::proPattern);
    EXPECT_TRUE(bare.userMessage.contains(QStringLiteral("高频标签：\n\n请按照要求生成一份高质量的月度总结。")));
    EXPECT_TRUE(bare.userMessage.contains(QStringLiteral("### 1月6日 星期一\n\n只有隐藏标签\n\n（没有上个月")))
        << "no tag line for hidden tags";
    EXPECT_TRUE(bare.replyPrefix.endsWith(QStringLiteral("- 高频标签：\n\n")));
}

TEST(ReviewComposer, JanuaryComparesWithDecemberOfThePreviousYear)
{
    ReviewFixture f;
    f.put(QDate(2025, 1, 2), 1, QStringLiteral("新年"));
    // The tag decides which month a review covers, not the day it is filed under: this one lies in
    // December but covers November. For January 2025 the tag looked for must be 2024-12.
    f.put(QDate(2024, 12, 31), 1, QStringLiteral("十一月的"), {column, QStringLiteral("个人专栏/月度总结/2024-11")});
    f.put(QDate(2025, 1, 1), 1, QStringLiteral("十二月的"), {column, QStringLiteral("个人专栏/月度总结/2024-12")});
    const ReviewRequest request =
        ReviewComposer::compose(f.store, f.index, ReviewPeriod::ofMonth(2025, 1), ReviewStyle::warm);
    EXPECT_TRUE(request.userMessage.endsWith(QStringLiteral("复述：\n\n十二月的"))) << request.userMessage.toStdString();
}

TEST(ReviewComposer, ThePreviousReviewComesFromTheIndexWithoutReadingEveryDay)
{
    ReviewFixture f;
    f.put(QDate(2025, 3, 3), 1, QStringLiteral("三月"));
    // Covers February 2025 but is filed almost two years earlier, so reading the days of March or
    // those around it would not find it.
    f.put(QDate(2023, 5, 1), 1, QStringLiteral("二月的总结"), {column, QStringLiteral("个人专栏/月度总结/2025-02")});
    // Has to run before the folder is removed, because the index must already hold both memos by
    // then.
    ASSERT_EQ(f.index.allMemoEntries().size(), 2); // loaded, as the application keeps it
    // A folder outside the month is no longer read: its memo is found where the index keeps it.
    ASSERT_TRUE(QDir(f.root.path() + QStringLiteral("/2023-05-01")).removeRecursively());

    const ReviewRequest request =
        ReviewComposer::compose(f.store, f.index, ReviewPeriod::ofMonth(2025, 3), ReviewStyle::warm);
    EXPECT_TRUE(request.userMessage.endsWith(QStringLiteral("复述：\n\n二月的总结")))
        << request.userMessage.toStdString();
}

TEST(ReviewComposer, YearMessageListsItsMonths)
{
    ReviewFixture f;
    // December is put first, yet the month list and the notes must run from March to December. The
    // memo of 2024 stays out, which leaves 2 days and 3 notes.
    f.put(QDate(2025, 12, 1), 1, QStringLiteral("冬"));
    f.put(QDate(2025, 3, 1), 1, QStringLiteral("春"), {QStringLiteral("季节")});
    f.put(QDate(2025, 3, 1), 2, QStringLiteral("又春"));
    f.put(QDate(2024, 6, 1), 1, QStringLiteral("去年"));
    const ReviewRequest request =
        ReviewComposer::compose(f.store, f.index, ReviewPeriod::ofYear(2025), ReviewStyle::proPattern);
    EXPECT_EQ(request.systemPrompt, ReviewStyleKit::annualPrompt(ReviewStyle::proPattern));
    EXPECT_EQ(request.userMessage.toStdString(),
              "以下是我 2025 年全年的日记，共 2 天，3 条笔记。\n有笔记的月份：3月、12月\n\n请生成一份年度总结。\n\n---\n\n"
              "### 3月1日 星期六\n\n春\n\n标签：`季节`\n\n---\n\n### 3月1日 星期六\n\n又春\n\n---\n\n"
              "### 12月1日 星期一\n\n冬");
    EXPECT_EQ(request.replyPrefix, QString()) << "no data overview for a year";
}

TEST(ReviewComposer, EmptyPeriodsReportNoNotesBeforeAnUnsupportedStyle)
{
    struct Case {
        const char *name;
        // Fills the fixture made for the case, so each row describes its own memos.
        std::function<void(ReviewFixture &)> setUp;
        ReviewPeriod period;
        ReviewStyle style;
        ReviewError::Kind expected;
    };
    const QDate march(2025, 3, 10);
    // The check for notes comes before the check of the style: an unsupported style on an empty
    // year gives noNotes, and the same period with a memo gives unsupportedStyle. A month 13
    // counts as an empty period.
    const QList<Case> cases{
        {"empty month", [](ReviewFixture &) {}, ReviewPeriod::ofMonth(2025, 3), ReviewStyle::diary,
         ReviewError::Kind::noNotes},
        {"blank memos", [&](ReviewFixture &f) { f.put(march, 1, QStringLiteral(" \n\t")); },
         ReviewPeriod::ofMonth(2025, 3), ReviewStyle::diary, ReviewError::Kind::noNotes},
        {"only the personal column", [&](ReviewFixture &f) { f.put(march, 1, QStringLiteral("总结"), {column}); },
         ReviewPeriod::ofMonth(2025, 3), ReviewStyle::diary, ReviewError::Kind::noNotes},
        {"empty year, unsupported style", [](ReviewFixture &) {}, ReviewPeriod::ofYear(2025),
         ReviewStyle::proSecondOrder, ReviewError::Kind::noNotes},
        {"year with memos, unsupported style", [&](ReviewFixture &f) { f.put(march, 1, QStringLiteral("有")); },
         ReviewPeriod::ofYear(2025), ReviewStyle::proValue, ReviewError::Kind::unsupportedStyle},
        {"month that does not exist", [&](ReviewFixture &) {}, ReviewPeriod::ofMonth(2025, 13), ReviewStyle::diary,
         ReviewError::Kind::noNotes},
    };
    for (const Case &c : cases) {
        // A new root for every case, so that memos of one row cannot fill the period of the next.
        ReviewFixture f;
        c.setUp(f);
        EXPECT_EQ(failure([&] { ReviewComposer::compose(f.store, f.index, c.period, c.style); }), c.expected) << c.name;
    }
    EXPECT_EQ(ReviewError(ReviewError::Kind::unsupportedStyle).message(), QStringLiteral("该视角不支持此总结类型。"));
    EXPECT_EQ(ReviewError(ReviewError::Kind::noNotes).message(),
              QStringLiteral("该时间段没有任何笔记，无法生成总结。"));
}
