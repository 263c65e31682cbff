/*
 * Checks the AI and Feishu tabs of the settings sheet in a real window. Text typed into their
 * fields must reach the application's configuration at once, and a switch on the Feishu tab must
 * show or hide the log entry in the sidebar behind the sheet. Pages are fetched from the sheet by
 * tab and cast to their concrete type, so a wrong page shows up as a null pointer.
 */
#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Browser/Sidebar/SidebarView.h"
#include "Settings/AiTab.h"
#include "Settings/FeishuTab.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSheet.h"
#include "WindowEndToEndFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ServiceTabsEndToEndTest : public WindowEndToEndTest {};

} // namespace

TEST_F(ServiceTabsEndToEndTest, TheAiAndFeishuTabsEditTheApplicationAndShowTheBridge)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);

    sheet->model().selectTab(SettingsTab::ai);
    auto *ai = qobject_cast<AiTab *>(sheet->page(SettingsTab::ai));
    ASSERT_NE(ai, nullptr);
    // With everything selected, the first key replaces the old model name; otherwise the typed
    // text would join it.
    ai->modelField()->selectAll();
    QTest::keyClicks(ai->modelField(), "deepseek-reasoner");
    EXPECT_EQ(app->configuration().aiConfig.model, "deepseek-reasoner");

    sheet->model().selectTab(SettingsTab::feishu);
    auto *feishu = qobject_cast<FeishuTab *>(sheet->page(SettingsTab::feishu));
    ASSERT_NE(feishu, nullptr);
    // The status is waited for, whereas the typed fields are checked without any wait.
    waitUntil([&] { return feishu->statusLine()->text() == "已关闭"; }, "the bridge's status is shown");
    QTest::keyClicks(feishu->appIdField(), "cli_x");
    EXPECT_EQ(app->configuration().feishuConfig.appId, "cli_x");
    // Only the app id has been typed so far, and that is not enough to enable the test button.
    EXPECT_FALSE(feishu->testButton()->isEnabled());

    QTest::keyClick(sheet, Qt::Key_Escape);
    waitUntil([&] { return !window().scene().isSettingsShown(); }, "the sheet closes");
}

// The sheet lies over the window while the switch is turned: the sidebar behind it follows
// each turn at once, before anything else could rebuild it.
TEST_F(ServiceTabsEndToEndTest, TheSidebarEntrySwitchShowsAndHidesTheLogEntryAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto *sidebar = window().content()->findChild<SidebarView *>();
    ASSERT_NE(sidebar, nullptr);
    // Asks the sidebar for its rows on each call, so no row pointer is kept across a turn of the
    // switch.
    const auto showsLogEntry = [sidebar] {
        for (const SidebarEntryRow *row : sidebar->entryRows())
            if (row->title() == "日志记录")
                return true;
        return false;
    };
    // The entry has to be visible at the start: the loop's expected values begin with false
    // because the first click hides it.
    ASSERT_TRUE(showsLogEntry());

    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->model().selectTab(SettingsTab::feishu);
    auto *feishu = qobject_cast<FeishuTab *>(sheet->page(SettingsTab::feishu));
    ASSERT_NE(feishu, nullptr);
    for (const bool shown : {false, true, false, true}) {
        feishu->logEntrySwitch()->click();
        // One pass of the event loop is all the sidebar gets; a wait here would also accept a late
        // update.
        QCoreApplication::processEvents();
        EXPECT_EQ(showsLogEntry(), shown);
    }
}
