/*
 * Checks the rules for the feed's rows as plain functions on dates, lists and keys, with no widget
 * or model involved.
 */
#include "Core/MemoRowKey.h"
#include "Editor/DayFeed/DayFeedRows.h"

#include <gtest/gtest.h>

namespace {

// Titles carry no year, so the first of January of 2026 and of 2025 differ just by their weekday.
TEST(DayFeedRowsTest, TitlesTodayYesterdayAndOtherDaysInChinese)
{
    const QDate today(2026, 5, 27);
    const struct {
        QDate day;
        const char *title;
    } cases[] = {
        {today, "今天"},
        {QDate(2026, 5, 26), "昨天"},
        {QDate(2026, 5, 25), "5月25日 星期一"},
        {QDate(2026, 1, 1), "1月1日 星期四"},
        {QDate(2025, 1, 1), "1月1日 星期三"},
    };
    for (const auto &expected : cases)
        EXPECT_EQ(DayFeedRows::headerTitle(expected.day, today), QString::fromUtf8(expected.title));
}

// A header starts every run of one day, so a day split by pinned memos gets two.
TEST(DayFeedRowsTest, HeadersStartEveryRunOfADay)
{
    const QDate a(2026, 5, 26);
    const QDate b(2026, 5, 25);
    const QList<MemoEntry> rows{{a, Memo::empty(1)}, {a, Memo::empty(2)}, {b, Memo::empty(1)}, {a, Memo::empty(3)}};
    QList<bool> headers;
    for (qsizetype i = -1; i <= rows.size(); ++i)
        headers.append(DayFeedRows::showsHeader(rows, i));
    // Asked from -1 to 4: both ends lie outside the four rows and get no header. Row 3 returns to
    // day `a` after `b`, so it gets one again.
    EXPECT_EQ(headers, (QList<bool>{false, true, false, true, true, false}));
}

TEST(DayFeedRowsTest, NumbersCountDownFromTheTimelineOrUpFromOne)
{
    EXPECT_EQ(DayFeedRows::seriesNumber(0, 120, false), 120);
    // Counting down gives 120 - 49 = 71; counting up gives 49 + 1 = 50.
    EXPECT_EQ(DayFeedRows::seriesNumber(49, 120, false), 71);
    EXPECT_EQ(DayFeedRows::seriesNumber(0, 120, true), 1);
    EXPECT_EQ(DayFeedRows::seriesNumber(49, 120, true), 50);
}

TEST(DayFeedRowsTest, ReadsTheIdentityBackFromARowKeyOnly)
{
    const QDate day(2026, 5, 26);
    EXPECT_EQ(DayFeedRows::identityOfKey(MemoRowKey::make(day, 7)), DayFeedRows::rowIdentity(day, 7));
    // The last text has two numbers and is still refused, because of the fraction in its first
    // part.
    for (const char *text : {"", "_3", "abc_3", "801532800.0_x", "2026-05-26-7", "801532800.5_3"})
        EXPECT_FALSE(DayFeedRows::identityOfKey(QString::fromUtf8(text)).has_value()) << text;
}

} // namespace
