/*
 * Checks the text shown before an import is confirmed and the date range that goes into it. Each
 * case starts from one filled summary, changes a few fields and compares the whole text, so a line
 * too many, missing or out of order fails. The date range is tested apart, as a static function
 * over a list of moments.
 */
#include "Import/ImportPreviewSummary.h"

#include "support/QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

struct SummaryCase {
    const char *name;
    ImportPreviewSummary summary;
    QString text;
};

// The base sets only the first six fields, so an optional line in the result comes from the given
// change alone. Its 5 is absent from summaryHead, which shows 3, 2 and 2.
ImportPreviewSummary summaryWith(const std::function<void(ImportPreviewSummary &)> &change)
{
    ImportPreviewSummary summary{QStringLiteral("flomo.zip"), 5, 3, 2, 2, QStringLiteral("2024-01-02 ~ 2024-03-05")};
    change(summary);
    return summary;
}

const QString summaryHead =
    QStringLiteral("来源：flomo.zip\n新笔记：3\n重复跳过：2\n涉及天数：2\n日期范围：2024-01-02 ~ 2024-03-05\n");
const QString summaryNotice = QStringLiteral("开始导入前会自动创建备份。");

TEST(ImportPreviewSummaryTest, ConfirmationTextShowsOnlyTheLinesThatSaySomethingInTheirOrder)
{
    // The media line appears as soon as one of its two counts is not zero, and then shows both.
    // Tags are cut after eight without any sign that more exist: "i" simply goes missing.
    const QList<SummaryCase> cases{
        {"all zero: five fixed lines and the notice",
         ImportPreviewSummary{QStringLiteral("Apple 备忘录"), 0, 0, 0, 0, QStringLiteral("无")},
         QStringLiteral("来源：Apple 备忘录\n新笔记：0\n重复跳过：0\n涉及天数：0\n日期范围：无\n") + summaryNotice},
        {"audio only shows both numbers", summaryWith([](auto &s) { s.audioCount = 2; }),
         summaryHead + QStringLiteral("媒体：0 张图片，2 个音频\n") + summaryNotice},
        {"one tag, no separator", summaryWith([](auto &s) { s.tags = {QStringLiteral("读书")}; }),
         summaryHead + QStringLiteral("标签：读书\n") + summaryNotice},
        {"nine tags show the first eight",
         summaryWith([](auto &s) { s.tags = {"a", "b", "c", "d", "e", "f", "g", "h", "i"}; }),
         summaryHead + QStringLiteral("标签：a、b、c、d、e、f、g、h\n") + summaryNotice},
        {"every optional line, in order", summaryWith([](auto &s) {
             s.emptyBodyCount = 1;
             // A number above 999 must come out without a thousands separator.
             s.imageCount = 12345;
             s.audioCount = 0;
             s.missingAttachments = 3;
             s.tags = {QStringLiteral("x")};
             // The total is not part of the text, so 99 here must change nothing.
             s.totalItems = 99;
         }),
         summaryHead
             + QStringLiteral(
                 "空正文跳过：1 条（仅图片/附件，暂不支持）\n媒体：12345 张图片，0 个音频\n缺失附件：3 个\n标签：x\n")
             + summaryNotice},
    };
    for (const SummaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.summary.confirmationText(), c.text);
        EXPECT_FALSE(c.summary.confirmationText().endsWith(QLatin1Char('\n')));
    }
}

TEST(ImportPreviewSummaryTest, DateRangeIsNoneOneDayOrFirstAndLastDay)
{
    // Times differ on purpose: 08:00 and 23:59 on one day must still count as a single day, not a
    // range. The lists are passed out of order, so the first and last day have to be found by
    // comparing, not taken from the ends.
    const QDateTime jan2(QDate(2024, 1, 2), QTime(8, 0));
    const QDateTime jan2Late(QDate(2024, 1, 2), QTime(23, 59));
    const QDateTime mar5(QDate(2024, 3, 5), QTime(0, 0));
    EXPECT_EQ(ImportPreviewSummary::dateRangeText({}), QStringLiteral("无"));
    EXPECT_EQ(ImportPreviewSummary::dateRangeText({jan2Late, jan2}), QStringLiteral("2024-01-02"));
    EXPECT_EQ(ImportPreviewSummary::dateRangeText({mar5, jan2, jan2Late}), QStringLiteral("2024-01-02 ~ 2024-03-05"));
}

} // namespace
