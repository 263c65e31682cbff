/*
 * Checks that ReviewMemoWriter saves a review as an ordinary memo with a title line and two tags,
 * and returns the memo that the store then lists.
 */
#include "AI/Reviews/ReviewFixture.h"
#include "AI/Reviews/ReviewMemoWriter.h"

#include <gtest/gtest.h>

TEST(ReviewMemoWriter, SavesAMemoOfTodayWithTitleAndExactlyTheTwoTags)
{
    struct Case {
        ReviewPeriod period;
        ReviewStyle style;
        QString body;
        QStringList tags;
    };
    const QList<Case> cases{
        {ReviewPeriod::ofMonth(2025, 3), ReviewStyle::diary, "# 2025年3月总结·日记版\n\n正文",
         {"个人专栏", "个人专栏/月度总结/2025-03"}},
        {ReviewPeriod::ofYear(2025), ReviewStyle::proPattern, "# 2025年度总结·模式洞察\n\n正文",
         {"个人专栏", "个人专栏/年度总结/2025"}},
    };
    // Lies outside both reviewed periods, so a memo filed under its period instead of today would
    // be noticed.
    const QDate today(2026, 12, 13);
    for (const Case &c : cases) {
        ReviewFixture f;
        const Memo saved = ReviewMemoWriter::save(f.store, c.period, c.style, QStringLiteral("正文"), today);
        const QList<Memo> stored = f.store.listMemos(today);
        // Stops before first(), which needs a list that is not empty.
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first(), saved);
        EXPECT_EQ(saved.body, c.body);
        EXPECT_EQ(saved.tags, c.tags);
        EXPECT_EQ(saved.source, QStringLiteral("zavelo"));
        EXPECT_FALSE(saved.mood.has_value());
        EXPECT_TRUE(saved.attachments().isEmpty());
        EXPECT_EQ(f.store.listAllDates(), QList<QDate>{today}) << "filed under today, not the reviewed period";
    }
}
