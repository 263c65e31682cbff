/*
 * Opens the settings sheet at its AI tab in each theme, runs a connection test against a loopback
 * server and grabs two pictures, one as the tab opens and one scrolled to its end. The grabs run
 * in any case, and files are written only when the folder variable is set. The configuration is
 * filled in before a sheet is built, since the sheet reads it from the fixture's services.
 */
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Settings/AiSettingsFixture.h"
#include "Settings/AiSettingsModel.h"
#include "Settings/AiTab.h"
#include "Settings/SettingsSheet.h"
#include "support/LoopbackHttpServer.h"
#include "support/PrivateUserDefaults.h"

#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// The AI tab as the sheet registers it, after a connection test against a loopback
// service, in both themes. With ZAVELO_SETTINGS_SCREENSHOTS set to a folder, each picture
// is saved there as "settings-ai-<theme>.png".
class AiTabScreenshotTest : public AiSettingsFixture {
protected:
    AiTabScreenshotTest() { usePrivateUserDefaults(); }
    ~AiTabScreenshotTest() override { usePrivateUserDefaults(); }
};

} // namespace

TEST_F(AiTabScreenshotTest, RegisteredPageAfterATestInBothThemes)
{
    LoopbackHttpServer server;
    server.answer(200, R"({"choices":[{"message":{"content":"OK"}}]})");
    stored.aiConfig.provider = AIConfig::Provider::openai;
    stored.aiConfig.model = "gpt-4o";
    stored.aiConfig.apiKey = "sk-test";
    stored.aiConfig.baseURL = server.url();
    for (DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        // Built anew in each round and after the theme is stored, so that the whole sheet is
        // created under that theme.
        SettingsSheet shown(new SettingsModel(services()), {{SettingsTab::ai, &AiTab::sheetPage}});
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        shown.model().selectTab(SettingsTab::ai);
        auto *tab = qobject_cast<AiTab *>(shown.page(SettingsTab::ai));
        ASSERT_TRUE(tab);
        // Transitions still running are ended at once, or a half-faded overlay could end up in the
        // picture.
        for (DSTransitionOverlay *fade : shown.findChildren<DSTransitionOverlay *>())
            fade->finish();
        tab->testButton()->click();
        auto *model = tab->findChild<AiSettingsModel *>();
        ASSERT_TRUE(QTest::qWaitFor([model] { return !model->isTesting(); }, 10000));
        EXPECT_EQ(model->testResult(), QString("✓ OK"));
        // The result line has just appeared; delivering the pending layout requests gives it its
        // place before the grab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = shown.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("ZAVELO_SETTINGS_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath("settings-ai-" + theme.rawValue() + ".png")));
        }
        // The second picture shows the lower end of the tab, which the first may cut off.
        tab->verticalScrollBar()->setValue(tab->verticalScrollBar()->maximum());
        const QImage voice = shown.grab().toImage();
        if (!folder.isEmpty()) {
            ASSERT_TRUE(voice.save(QDir(folder).filePath("settings-ai-voice-" + theme.rawValue() + ".png")));
        }
    }
}
