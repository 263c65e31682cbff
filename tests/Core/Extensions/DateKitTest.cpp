#include "Core/Extensions/DateKit.h"

#include <gtest/gtest.h>

TEST(DateKit, ParsesOnlyExactDays)
{
    EXPECT_EQ(DateKit::parseDay(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    const char *rejected[] = {"", "2023-02-29", "2024-1-05", "2024-01-5", " 2024-01-05", "2024-01-05 ",
                              "2024/01/05", "20240105", "2024-13-01", "abcd-ef-gh", "2024-01-05x"};
    for (const char *text : rejected)
        EXPECT_FALSE(DateKit::parseDay(QString::fromUtf8(text)).has_value()) << text;
    // Full-width digits are not ASCII digits.
    EXPECT_FALSE(DateKit::parseDay(QStringLiteral("\uFF12024-01-05")).has_value());
    EXPECT_EQ(DateKit::dayText(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));
}
