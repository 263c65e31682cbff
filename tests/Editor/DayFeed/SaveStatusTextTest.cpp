/*
 * Runs one table of save states through SaveStatusText::of and compares visibility, mark, text,
 * tooltip and error flag, then checks timeText directly with an evening time.
 */
#include "Editor/DayFeed/SaveStatusText.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveStatusText, ShowsEachSaveState)
{
    using Mark = SaveStatusText::Mark;
    // Serves both as the failure's reason and as the expected tooltip, so the failed row shows
    // that the reason arrives unaltered while the text stays short.
    const QString reason = QStringLiteral("笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。");
    struct Case {
        const char *name;
        DayViewModel::SaveState state;
        bool visible;
        Mark mark;
        QString text;
        QString toolTip;
        bool isError;
    };
    // The saved time 09:05:42 must read "09:05": the hour keeps its leading zero and the seconds
    // are dropped. For idle, {} is a null QString, which compares equal to an empty one.
    const std::vector<Case> cases{
        {"idle", DayViewModel::SaveState::idle(), false, Mark::none, {}, {}, false},
        {"saving", DayViewModel::SaveState::saving(), true, Mark::spinner, QStringLiteral("保存中"),
         QStringLiteral("正在写入本地 Markdown"), false},
        {"saved", DayViewModel::SaveState::saved(QDateTime(QDate(2026, 5, 26), QTime(9, 5, 42))), true, Mark::checkmark,
         QStringLiteral("已保存 09:05"), QStringLiteral("已写入本地 Markdown"), false},
        {"failed", DayViewModel::SaveState::failed(reason), true, Mark::warning, QStringLiteral("保存失败"), reason,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SaveStatusText shown = SaveStatusText::of(c.state);
        EXPECT_EQ(shown.visible, c.visible);
        EXPECT_EQ(shown.mark, c.mark);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.toolTip, c.toolTip);
        EXPECT_EQ(shown.isError, c.isError);
    }
    // Afternoon hours stay on the 24-hour clock.
    EXPECT_EQ(SaveStatusText::timeText(QDateTime(QDate(2026, 5, 26), QTime(21, 7))), QStringLiteral("21:07"));
}

} // namespace
