/*
 * Takes one status view through four save states from a table and checks its visibility, label and
 * tool tip against each row. The view is reused, so every row after the first also checks that the
 * state before it has been replaced.
 */
#include "Editor/DayFeed/ComposerSaveStatusView.h"
#include "DesignSystem/DSTheme.h"
#include "support/PrivateUserDefaults.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct StatusCase {
    const char *name;
    DayViewModel::SaveState state;
    bool shown;
    // Read only when `shown` is true, so the idle row can leave this and the tool tip empty.
    QString text;
    QString toolTip;
};

TEST(ComposerSaveStatusViewTest, ShowsTheLastWriteWithItsWholeReasonOnFailure)
{
    usePrivateUserDefaults();
    // A 12-hour desktop must not change the time.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString reason = QStringLiteral("保存冲突：文件“001.md”在别处被修改过，请刷新后再试。");
    const QList<StatusCase> cases{
        {"idle", DayViewModel::SaveState::idle(), false, {}, {}},
        {"saving", DayViewModel::SaveState::saving(), true, QStringLiteral("保存中"),
         QStringLiteral("正在写入本地 Markdown")},
        {"saved", DayViewModel::SaveState::saved(QDateTime(QDate(2026, 5, 26), QTime(9, 5))), true,
         QStringLiteral("已保存 09:05"), QStringLiteral("已写入本地 Markdown")},
        {"failed", DayViewModel::SaveState::failed(reason), true, QStringLiteral("保存失败"), reason},
    };
    QWidget window;
    auto *status = new ComposerSaveStatusView(&window);
    // isVisible() is true only while the parent window is shown too; without this every shown row
    // would fail.
    window.show();
    for (const StatusCase &c : cases) {
        status->setState(c.state);
        EXPECT_EQ(status->isVisible(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(status->text(), c.text) << c.name;
            EXPECT_EQ(status->toolTip(), c.toolTip) << c.name;
        }
    }
    // The default locale is process-wide, so it must not stay at the 12-hour one for the tests
    // that follow.
    QLocale::setDefault(QLocale::c());
}

} // namespace
