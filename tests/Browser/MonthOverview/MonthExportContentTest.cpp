/*
 * Feeds one unsorted list of memos to both entriesToExport() and render(), to check which memos of
 * March 2026 are kept, in what order, and that the markdown agrees.
 */
#include "Browser/MonthOverview/MonthExportContent.h"
#include "OverviewEntries.h"

#include <gtest/gtest.h>

TEST(MonthExportContent, KeepsTheMonthsShownMemosInReadingOrder)
{
    const QDate march7(2026, 3, 7);
    const QList<MemoEntry> entries{
        overviewEntry(QDate(2026, 4, 1), 1, "四月"),
        overviewEntry(march7, 4, "十点", {}, "10:00"),
        overviewEntry(march7, 3, "同刻后", {}, "09:05"),
        overviewEntry(march7, 2, "同刻前", {}, "09:05"),
        overviewEntry(march7, 5, "  \n", {}, "11:00"),
        overviewEntry(march7, 6, "只有附件", {}, "11:30", {"a.png"}),
        overviewEntry(march7, 7, "收藏", {"备忘录/书单"}, "12:00"),
        overviewEntry(QDate(2026, 3, 2), 1, "更早的一天", {}, "23:00"),
    };
    QStringList bodies;
    for (const MemoEntry &entry : MonthExportContent::entriesToExport(2026, 3, entries))
        bodies.append(entry.memo->body);
    // Day decides first, then time, then number: March 2 at 23:00 precedes March 7, and at 09:05
    // memo 2 precedes memo 3. The blank memo and the one tagged 备忘录/书单 drop out.
    EXPECT_EQ(bodies, (QStringList{"更早的一天", "同刻前", "同刻后", "十点", "只有附件"}));

    const QString markdown = MonthExportContent::render(2026, 3, entries);
    EXPECT_LT(markdown.indexOf("更早的一天"), markdown.indexOf("同刻前"));
    EXPECT_FALSE(markdown.contains("收藏"));
    EXPECT_FALSE(markdown.contains("四月"));
}
