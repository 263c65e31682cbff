/*
 * Checks how DateKit reads and writes days and internet date-times: well-formed text must give the
 * exact value, and near misses must give no value rather than a corrected one.
 */
#include "Core/Extensions/DateKit.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(DateKit, ParsesOnlyExactDays)
{
    // 2024 is a leap year, while 2023-02-29 below names no day.
    EXPECT_EQ(DateKit::parseDay(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    const char *rejected[] = {"", "2023-02-29", "2024-1-05", "2024-01-5", " 2024-01-05", "2024-01-05 ",
                              "2024/01/05", "20240105", "2024-13-01", "abcd-ef-gh", "2024-01-05x"};
    for (const char *text : rejected)
        EXPECT_FALSE(DateKit::parseDay(QString::fromUtf8(text)).has_value()) << text;
    // Full-width digits are not ASCII digits.
    EXPECT_FALSE(DateKit::parseDay(QStringLiteral("\uFF12024-01-05")).has_value());
    // The year is padded to four digits.
    EXPECT_EQ(DateKit::dayText(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));
    EXPECT_EQ(DateKit::dayText(QDate(2024, 12, 31)), QStringLiteral("2024-12-31"));
}

TEST(DateKit, ReadsOnlyWholeSecondInternetDateTimes)
{
    // All three texts name this instant: 09:30 less 8 hours, and 21:00 on the 8th plus 4:30, are
    // both 01:30 on the 9th in UTC.
    const QDateTime expected(QDate(2025, 3, 9), QTime(1, 30, 0), Qt::UTC);
    EXPECT_EQ(DateKit::parseInternetDateTime(QStringLiteral("2025-03-09T01:30:00Z")), expected);
    EXPECT_EQ(DateKit::parseInternetDateTime(QStringLiteral("2025-03-09T09:30:00+08:00")), expected);
    EXPECT_EQ(DateKit::parseInternetDateTime(QStringLiteral("2025-03-08T21:00:00-04:30")), expected);
    // Even a zero fraction, .000, is refused, as are second 60 and hour 24.
    const char *rejected[] = {"2025-03-09T01:30:00.5Z", "2025-03-09T01:30:00.000Z", "2025-03-09T01:30Z",
                              "2025-03-09T01:30:00", "2025-03-09 01:30:00Z", "2025-03-09T24:00:00Z",
                              "2025-03-09T01:30:60Z", "2025-02-30T01:30:00Z", "2025-03-09T01:30:00+0800",
                              "2025-03-09T01:30:00+8:00", "2025-03-09T01:30:00 Z", "", "2025-03-09"};
    for (const char *text : rejected)
        EXPECT_FALSE(DateKit::parseInternetDateTime(QString::fromUtf8(text)).has_value()) << text;

    // The text is in UTC, and the 750 ms are dropped, not rounded up to 01:30:01.
    const QDateTime shanghai(QDate(2025, 3, 9), QTime(9, 30, 0, 750), QTimeZone("Asia/Shanghai"));
    EXPECT_EQ(DateKit::internetDateTimeText(shanghai), QStringLiteral("2025-03-09T01:30:00Z"));
}
