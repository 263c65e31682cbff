/*
 * Compares the Markdown file made for one month with the exact text expected, from an empty month
 * to days that repeat. Each case passes its entries in a chosen order, and the result follows that
 * order. The file name and title offered when saving are checked as well.
 */
#include "Export/MonthMarkdownExporter.h"

#include "support/QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

MemoEntry entry(const QDate &date, const QString &time, const QString &body, const QStringList &tags = {},
                const QStringList &attachments = {})
{
    Memo memo;
    memo.time = time;
    memo.body = body;
    memo.tags = tags;
    memo.setAttachments(attachments);
    return {date, memo};
}

// 1 March 2025 is a Saturday and the next day a Sunday, which gives 周六 and 周日 in the expected
// headings.
const QDate march1(2025, 3, 1);
const QDate march2(2025, 3, 2);

TEST(MonthMarkdownExporterTest, RendersTheMonthFile)
{
    struct Case {
        const char *name;
        QList<MemoEntry> entries;
        QString expected;
    };
    const QString title = QStringLiteral("# 2025 年 3 月 Zavelo 记录\n");
    // A heading is written when the day differs from the entry before, so days 1, 2, 1 give three
    // sections, and a rule separates memos within one. Bodies are trimmed, and a blank one becomes
    // （空） even if the memo has attachments. Tags that start with an underscore are left out, with
    // the dot before them if none remain.
    const std::vector<Case> cases{
        {"no entries", {}, title},
        {"one memo",
         {entry(march1, QStringLiteral("09:30"), QStringLiteral("hello"))},
         title + QStringLiteral("\n## 03-01 周六\n\n**09:30**\n\nhello\n")},
        {"two memos of a day, then another day",
         {entry(march1, QStringLiteral("09:30"), QStringLiteral("  a\n")),
          entry(march1, QStringLiteral("10:00"), QStringLiteral("b"), {QStringLiteral("_x")}),
          entry(march2, QStringLiteral("08:00"), QStringLiteral("c"))},
         title
             + QStringLiteral("\n## 03-01 周六\n\n**09:30**\n\na\n\n---\n\n**10:00**\n\nb\n"
                              "\n## 03-02 周日\n\n**08:00**\n\nc\n")},
        {"visible tags in order",
         {entry(march1, QStringLiteral("09:30"), QStringLiteral("x"),
                {QStringLiteral("工作"), QStringLiteral("_flomo_import"), QStringLiteral("生活/日常")})},
         title + QStringLiteral("\n## 03-01 周六\n\n**09:30** · #工作 #生活/日常\n\nx\n")},
        {"blank body and attachments only",
         {entry(march1, QStringLiteral("09:30"), QStringLiteral(" \n\n "), {}, {QStringLiteral("a.png")})},
         title + QStringLiteral("\n## 03-01 周六\n\n**09:30**\n\n（空）\n")},
        {"a day coming back opens a second section",
         {entry(march1, QStringLiteral("09:30"), QStringLiteral("a")),
          entry(march2, QStringLiteral("09:30"), QStringLiteral("b")),
          entry(march1, QStringLiteral("10:30"), QStringLiteral("c\n---\n<!-- original-base64:YQ== -->"))},
         title
             + QStringLiteral("\n## 03-01 周六\n\n**09:30**\n\na\n\n## 03-02 周日\n\n**09:30**\n\nb\n"
                              "\n## 03-01 周六\n\n**10:30**\n\nc\n---\n<!-- original-base64:YQ== -->\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonthMarkdownExporter::render(2025, 3, c.entries), c.expected);
    }
}

TEST(MonthMarkdownExporterTest, SavePanelTexts)
{
    // The file name pads the month to two digits, "2025-03", while the title prints it as a plain
    // 3.
    EXPECT_EQ(MonthMarkdownExporter::proposedFileName(2025, 3), QStringLiteral("Zavelo_2025-03.md"));
    EXPECT_EQ(MonthMarkdownExporter::proposedFileName(2025, 12), QStringLiteral("Zavelo_2025-12.md"));
    EXPECT_EQ(MonthMarkdownExporter::saveTitle(2025, 3), QStringLiteral("导出 2025 年 3 月为 Markdown"));
}

} // namespace
