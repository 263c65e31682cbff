#include "Settings/AiTab.h"
#include "Settings/FeishuTab.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSheet.h"
#include "WindowEndToEndFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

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
    ai->modelField()->selectAll();
    QTest::keyClicks(ai->modelField(), "deepseek-reasoner");
    EXPECT_EQ(app->configuration().aiConfig.model, "deepseek-reasoner");

    sheet->model().selectTab(SettingsTab::feishu);
    auto *feishu = qobject_cast<FeishuTab *>(sheet->page(SettingsTab::feishu));
    ASSERT_NE(feishu, nullptr);
    waitUntil([&] { return feishu->statusLine()->text() == "已关闭"; }, "the bridge's status is shown");
    QTest::keyClicks(feishu->appIdField(), "cli_x");
    EXPECT_EQ(app->configuration().feishuConfig.appId, "cli_x");
    EXPECT_FALSE(feishu->testButton()->isEnabled());

    QTest::keyClick(sheet, Qt::Key_Escape);
    waitUntil([&] { return !window().scene().isSettingsShown(); }, "the sheet closes");
}
