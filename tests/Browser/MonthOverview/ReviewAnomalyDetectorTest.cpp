/*
 * Runs hand-made memo lists through the detector and checks which anomalies come back, with what
 * label and in what order. Near copies within one day are identified by sequence number, and a
 * date written in a body is held against the day the memo is filed under. The memos come from
 * overviewEntry, so a case spells out just the day, number, body or time that matters to it.
 */
#include "Browser/MonthOverview/ReviewAnomalyDetector.h"
#include "OverviewEntries.h"

#include <gtest/gtest.h>

namespace {

const QDate march3(2026, 3, 3);

// `count` Chinese characters, each counting one word.
QString chinese(int count, char16_t start = u'一')
{
    QString text;
    // The characters repeat after 300, and texts with the same start share their whole shorter
    // length, so chinese(91) is a prefix of chinese(100).
    for (int i = 0; i < count; ++i)
        text.append(QChar(char16_t(start + i % 300)));
    return text;
}

QList<int> reportedNumbers(const QList<OverviewAnomaly> &anomalies)
{
    QList<int> numbers;
    for (const OverviewAnomaly &anomaly : anomalies)
        numbers.append(anomaly.seqNumber);
    return numbers;
}

} // namespace

TEST(ReviewAnomalyDetector, ReportsTheFirstOfOneDaysNearCopiesOnly)
{
    const QString sixty = chinese(60);
    // The pairs sit on both sides of the limits: 40 characters are too few while 60 are enough,
    // and a length ratio of 89/100 is rejected where 91/100 passes. The memo listed first is the
    // one reported, so three copies yield a single entry, number 3.
    const struct {
        const char *name;
        QList<MemoEntry> entries;
        QList<int> reported;
    } cases[] = {
        {"two identical 60-character memos", {overviewEntry(march3, 2, sixty), overviewEntry(march3, 1, sixty)}, {2}},
        {"below 50 words", {overviewEntry(march3, 2, chinese(40)), overviewEntry(march3, 1, chinese(40))}, {}},
        {"lengths 100 and 89", {overviewEntry(march3, 2, chinese(100)), overviewEntry(march3, 1, chinese(89))}, {}},
        {"lengths 100 and 91, alike for 120", {overviewEntry(march3, 2, chinese(100)), overviewEntry(march3, 1, chinese(91))}, {2}},
        {"three alike", {overviewEntry(march3, 3, sixty), overviewEntry(march3, 2, sixty), overviewEntry(march3, 1, sixty)}, {3}},
        {"alike on different days", {overviewEntry(march3, 2, sixty), overviewEntry(march3.addDays(1), 1, sixty)}, {}},
        {"same length, different text", {overviewEntry(march3, 2, sixty), overviewEntry(march3, 1, chinese(60, u'丁'))}, {}},
    };
    for (const auto &c : cases) {
        const auto anomalies = ReviewAnomalyDetector::detect(c.entries);
        EXPECT_EQ(reportedNumbers(anomalies), c.reported) << c.name;
        for (const auto &anomaly : anomalies) {
            EXPECT_EQ(anomaly.kind, OverviewAnomaly::Kind::duplicate) << c.name;
            EXPECT_EQ(anomaly.label, "与同日另一条内容高度重复") << c.name;
        }
    }
}

TEST(ReviewAnomalyDetector, ReportsAWrittenDateOtherThanTheFilingDay)
{
    // Dashes, slashes and dots are all read as separators, and the label drops leading zeros.
    // 2026.13.40 is no calendar day but is still reported, as later than 2026.3.7. Of two written
    // dates the first is named, and a date behind 80 characters goes unreported.
    const struct {
        QDate filed;
        QString body;
        QString label; // empty: nothing reported
    } cases[] = {
        {QDate(2026, 3, 7), "2026-03-05 开会", "正文写 2026.3.5，归档在 2026.3.7（正文早于归档）"},
        {QDate(2026, 3, 9), "2026/3/10 计划", "正文写 2026.3.10，归档在 2026.3.9（正文晚于归档）"},
        {QDate(2026, 10, 2), "回顾 2026.9.30 的事", "正文写 2026.9.30，归档在 2026.10.2（正文早于归档）"},
        {QDate(2026, 3, 7), "2026年3月7日 晴", ""},
        {QDate(2026, 3, 7), QString(80, u'字') + "2026-03-05", ""},
        {QDate(2026, 3, 7), "编号 20260305 无分隔", ""},
        {QDate(2026, 3, 7), "２０２６-０３-０５ 全角", ""},
        {QDate(2026, 3, 7), "2026.13.40 照报", "正文写 2026.13.40，归档在 2026.3.7（正文晚于归档）"},
        {QDate(2026, 3, 7), "2026-03-05 和 2026-03-01", "正文写 2026.3.5，归档在 2026.3.7（正文早于归档）"},
    };
    for (const auto &c : cases) {
        const auto anomalies = ReviewAnomalyDetector::detect({overviewEntry(c.filed, 4, c.body, {}, "10:30")});
        if (c.label.isEmpty()) {
            EXPECT_TRUE(anomalies.isEmpty()) << c.body.toStdString();
            continue;
        }
        // Ends the test on a wrong count, because first() needs a list that is not empty.
        ASSERT_EQ(anomalies.size(), 1) << c.body.toStdString();
        const OverviewAnomaly &anomaly = anomalies.first();
        EXPECT_EQ(anomaly.kind, OverviewAnomaly::Kind::dateMismatch);
        EXPECT_EQ(anomaly.label, c.label);
        EXPECT_EQ(anomaly.date, c.filed);
        EXPECT_EQ(anomaly.day, c.filed.day());
        EXPECT_EQ(anomaly.time, "10:30");
        EXPECT_EQ(anomaly.seqNumber, 4);
    }
}

TEST(ReviewAnomalyDetector, OrdersByDayWithTheCopyBeforeTheDates)
{
    const QString sixty = chinese(60);
    const QDate march10(2026, 3, 10);
    const auto anomalies = ReviewAnomalyDetector::detect({
        overviewEntry(march10, 9, "2026-03-01 " + sixty),
        overviewEntry(march10, 8, "2026-03-01 " + sixty),
        overviewEntry(march3, 1, "2026-03-02 记"),
    });
    // The two memos of the 10th give one duplicate and two date findings, and the memo of the 3rd
    // adds one more date finding.
    ASSERT_EQ(anomalies.size(), 4);
    // The 3rd leads although its memo comes last in the input.
    EXPECT_EQ(anomalies[0].day, 3);
    EXPECT_EQ(anomalies[1].kind, OverviewAnomaly::Kind::duplicate);
    EXPECT_EQ(anomalies[1].seqNumber, 9);
    EXPECT_EQ(reportedNumbers(anomalies.mid(2)), (QList<int>{9, 8}));
}
