/*
 * Checks the parser that turns a chat request for the diary into a range of days, an optional
 * filter and a label. A single table pairs each text with the query expected, or with nothing
 * where the text must be refused. All are parsed against one fixed moment, so relative days and
 * the assumed year do not depend on when the test runs.
 */
#include "Core/Feishu/FeishuMemoQuery.h"

#include <gtest/gtest.h>

namespace {

// The moment the examples are asked at: 10 March 2025, 14:00.
const QDateTime FeishuMemoQueryNow(QDate(2025, 3, 10), QTime(14, 0));

TEST(FeishuMemoQueryTest, ParsesTheDateFormsAndRefusesEverythingElse)
{
    const QDate today(2025, 3, 10);
    // The filter is set only for 视频日记; another word before 日记, as in 今天的工作日记, is accepted but
    // leaves it empty.
    const std::optional<QString> none;
    const std::optional<QString> video = QStringLiteral("视频日记");
    // The end day is excluded and today counts as the first day back: 最近3天 on 10 March runs from
    // the 8th up to, not including, the 11th. Counts above 366 are cut to 366, label included, but
    // one too large for 64 bits is refused. Days and months out of range roll over, so 2月30日
    // becomes 2 March while its label stays as asked.
    const struct {
        QString text;
        std::optional<FeishuMemoQuery> expected;
    } cases[] = {
        {"的日记", FeishuMemoQuery{today, today.addDays(1), none, "今天"}},
        {"今天的日记", FeishuMemoQuery{today, today.addDays(1), none, "今天"}},
        {"把今天的日记发给我", FeishuMemoQuery{today, today.addDays(1), none, "今天"}},
        {"发我今天的日记", FeishuMemoQuery{today, today.addDays(1), none, "今天"}},
        {"  今天的日记发给我\n", FeishuMemoQuery{today, today.addDays(1), none, "今天"}},
        {"今天的工作日记", FeishuMemoQuery{today, today.addDays(1), none, "今天"}},
        {"今天的视频日记", FeishuMemoQuery{today, today.addDays(1), video, "今天"}},
        {"发我昨天的日记", FeishuMemoQuery{today.addDays(-1), today, none, "昨天"}},
        {"最近1天的日记", FeishuMemoQuery{today, today.addDays(1), none, "最近1天"}},
        {"最近3天的日记", FeishuMemoQuery{QDate(2025, 3, 8), today.addDays(1), none, "最近3天"}},
        {"最近3的日记", FeishuMemoQuery{QDate(2025, 3, 8), today.addDays(1), none, "最近3天"}},
        {"最近7天的日记", FeishuMemoQuery{QDate(2025, 3, 4), today.addDays(1), none, "最近7天"}},
        {"最近+3天的日记", FeishuMemoQuery{QDate(2025, 3, 8), today.addDays(1), none, "最近3天"}},
        {"最近366天的日记", FeishuMemoQuery{today.addDays(-365), today.addDays(1), none, "最近366天"}},
        {"最近99999999999天的日记", FeishuMemoQuery{today.addDays(-365), today.addDays(1), none, "最近366天"}},
        {"3月5日的视频日记", FeishuMemoQuery{QDate(2025, 3, 5), QDate(2025, 3, 6), video, "3月5日"}},
        {"03月05日的日记", FeishuMemoQuery{QDate(2025, 3, 5), QDate(2025, 3, 6), none, "3月5日"}},
        {"12月31日的日记", FeishuMemoQuery{QDate(2025, 12, 31), QDate(2026, 1, 1), none, "12月31日"}},
        {"2月30日的日记", FeishuMemoQuery{QDate(2025, 3, 2), QDate(2025, 3, 3), none, "2月30日"}},
        {"3月0日的日记", FeishuMemoQuery{QDate(2025, 2, 28), QDate(2025, 3, 1), none, "3月0日"}},
        {"0月5日的日记", FeishuMemoQuery{QDate(2024, 12, 5), QDate(2024, 12, 6), none, "0月5日"}},
        {"13月1日的日记", FeishuMemoQuery{QDate(2026, 1, 1), QDate(2026, 1, 2), none, "13月1日"}},
        {QStringLiteral("３月5日的日记"), FeishuMemoQuery{QDate(2024, 12, 5), QDate(2024, 12, 6), none, "0月5日"}},
        {"今天日记", std::nullopt},
        {"今天的笔记", std::nullopt},
        {"今天的日记。", std::nullopt},
        {"上周的日记", std::nullopt},
        {"我的日记", std::nullopt},
        {"2024年3月5日的日记", std::nullopt},
        {"3月5号的日记", std::nullopt},
        {"3 月 5 日的日记", std::nullopt},
        {"最近0天的日记", std::nullopt},
        {"最近-2天的日记", std::nullopt},
        {"最近三天的日记", std::nullopt},
        {"最近 3 天的日记", std::nullopt},
        {"最近99999999999999999999天的日记", std::nullopt},
        {"日记", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FeishuMemoQuery::parse(c.text, FeishuMemoQueryNow), c.expected) << c.text.toStdString();
}

} // namespace
