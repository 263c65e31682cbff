/*
 * Drives FeishuSettingsModel, bare or behind a FeishuTab, and checks the status line, the
 * credential gate and the test result. Status travels from report() into the newest registered
 * observer and is read back after the event queue has run. A connection test goes from the model
 * through the save callback to testConnection, whose promise the test finishes by hand. One test
 * puts a real FeishuBridge on a loopback platform in place of the held lambdas, and the last one
 * renders the page inside a settings sheet in each theme.
 */
#include "Settings/FeishuSettingsModel.h"
#include "Core/Feishu/FeishuBridge.h"
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Settings/AiSettingsFixture.h"
#include "Settings/FeishuTab.h"
#include "Settings/SettingsBlocks.h"
#include "support/FakeFeishuPlatform.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The Feishu tab over a bridge stand-in that keeps the observers it was given and answers
// tests by hand; the pending save is the fixture's counted scheduler.
class FeishuSettingsModelTest : public AiSettingsFixture {
protected:
    FeishuSettingsModelTest() { usePrivateUserDefaults(); }
    ~FeishuSettingsModelTest() override { usePrivateUserDefaults(); }

    FeishuSettingsModel::Bridge heldBridge()
    {
        FeishuSettingsModel::Bridge bridge;
        // Observers are appended rather than replaced, so the list size counts registrations.
        // Calling the new one at once with current gives a fresh registration a status without
        // waiting for a change.
        bridge.setStatusObserver = [this](std::function<void(const FeishuConnectionStatus &)> observer) {
            observers.append(observer);
            observer(current);
        };
        bridge.testConnection = [this] {
            events.append("test");
            // Each call replaces the promise, so a test can only settle the latest one. The future
            // stays unfinished, and the model stays in its testing state, until finish() is
            // called.
            tested = std::make_shared<QPromise<std::pair<bool, QString>>>();
            tested->start();
            return tested->future();
        };
        return bridge;
    }
    std::unique_ptr<FeishuSettingsModel> makeModel()
    {
        // Records "save" before flushing, so events shows whether the save came ahead of the
        // "test" entry. The flush runs a pending save now instead of when the clock reaches it.
        return std::make_unique<FeishuSettingsModel>(*settings, heldBridge(), [this] {
            events.append("save");
            saver.flushPending();
        });
    }
    // Needs an earlier registration, because last() on an empty list is invalid. current is
    // updated first so that a later registration replays the same status, and the event queue runs
    // before the caller's assertion.
    void report(const FeishuConnectionStatus &status)
    {
        current = status;
        observers.last()(status);
        QCoreApplication::processEvents();
    }

    FeishuConnectionStatus current = FeishuConnectionStatus::disconnected();
    QList<std::function<void(const FeishuConnectionStatus &)>> observers;
    // Null until the bridge's testConnection has been called once.
    std::shared_ptr<QPromise<std::pair<bool, QString>>> tested;
    QStringList events;
};

TEST_F(FeishuSettingsModelTest, StatusLineFollowsTheBridgeAndTheSwitch)
{
    auto model = makeModel();
    model->registerStatus();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->statusText(), "已关闭");
    // Enabled without an App ID: nothing starts, the switch alone changes the line.
    model->setEnabled(true);
    EXPECT_EQ(model->statusText(), "未连接");
    // The switch is still on for these rows, which is why the final disconnected() reads "未连接" and
    // not "已关闭". The error row shows the prefix "错误：" joined to the bridge's own message.
    const struct {
        FeishuConnectionStatus status;
        const char *text;
    } cases[] = {{FeishuConnectionStatus::connecting(), "连接中…"},
                 {FeishuConnectionStatus::connected(), "已连接 ✓"},
                 {FeishuConnectionStatus::error("缺少 App ID"), "错误：缺少 App ID"},
                 {FeishuConnectionStatus::disconnected(), "未连接"}};
    for (const auto &row : cases) {
        report(row.status);
        EXPECT_EQ(model->statusText(), row.text);
    }
}

TEST_F(FeishuSettingsModelTest, EachShowingReplacesTheObserverAndRereadsTheStatus)
{
    auto model = makeModel();
    FeishuTab tab(*model);
    tab.show();
    // Changed without calling the observer, so only the registration made by the second show() can
    // bring this status to the line.
    current = FeishuConnectionStatus::connecting();
    tab.hide();
    tab.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(observers.size(), 2);
    EXPECT_EQ(tab.statusLine()->text(), "连接中…");

    // A status reported for a closed sheet is dropped.
    model.reset();
    // No expectation follows: the check is that the observer kept from the destroyed model can
    // still be called, and the queue run, without reaching that model.
    observers.last()(FeishuConnectionStatus::connected());
    QCoreApplication::processEvents();
}

TEST_F(FeishuSettingsModelTest, TestNeedsBothCredentialsButNotTheSwitch)
{
    auto model = makeModel();
    // The gate looks for empty text and does not trim: a single space in both fields enables the
    // test, while "cli" with an empty secret does not.
    const struct {
        const char *appId;
        const char *secret;
        bool enabled;
    } cases[] = {{"", "s", false}, {"cli", "", false}, {" ", " ", true}, {"cli", "s", true}};
    for (const auto &row : cases) {
        model->setAppId(row.appId);
        model->setAppSecret(row.secret);
        EXPECT_EQ(model->canTest(), row.enabled) << row.appId << "|" << row.secret;
    }
    // The switch was off for all the rows, so the true results above did not depend on it.
    EXPECT_FALSE(stored.feishuConfig.enabled);
}

TEST_F(FeishuSettingsModelTest, TestRunsThePendingSaveFirstSoTheBridgeHoldsTheFields)
{
    auto model = makeModel();
    model->setAppId("cli_new");
    model->setAppSecret("secret");
    // Still inside the save delay, so the edits are pending and nothing has been counted yet.
    clock.advance(200ms);
    EXPECT_EQ(saves, 0);
    model->testConnection();
    // The order matters because a bridge tests the configuration it was last given; testing before
    // saving would use the old credentials.
    EXPECT_EQ(events, (QStringList{"save", "test"}));
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(model->isTesting());
    // Goes past the delay to show that the flush used up the pending save: the count stays at 1
    // instead of reaching 2.
    clock.advance(1s);
    EXPECT_EQ(saves, 1);

    // The bool picks the mark and the string follows it, so (false, "飞书 HTTP 错误 500") becomes "✗
    // 飞书 HTTP 错误 500".
    tested->addResult(std::pair<bool, QString>(false, "飞书 HTTP 错误 500"));
    tested->finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->testResult(), QString("✗ 飞书 HTTP 错误 500"));
    EXPECT_FALSE(model->isTesting());
}

TEST_F(FeishuSettingsModelTest, LogEntryIsOnByDefaultAndOffIsWrittenAtOnce)
{
    auto model = makeModel();
    FeishuTab tab(*model);
    EXPECT_TRUE(tab.logEntrySwitch()->isChecked());
    tab.logEntrySwitch()->click();
    // Read through the static getter with no clock advance after the click, so the value cannot
    // have waited for the delayed save.
    EXPECT_FALSE(FeishuSettingsModel::showsLogEntry());
}

TEST_F(FeishuSettingsModelTest, LoopbackPlatformAnswersTheTypedCredentials)
{
    FakeFeishuPlatform platform;
    TempRoot root;
    FeishuBridge::Environment environment;
    environment.apiRoot = QUrl(platform.apiRoot());
    environment.scheduler = clock.scheduler();
    // Starts with an empty configuration, so the typed credentials can reach the platform only
    // through the model's save callback. Declared before the model and the tab, it outlives them,
    // which the lambdas holding a reference to it rely on.
    FeishuBridge bridge(FeishuConfig{}, DiskPaths(root.path()), environment);
    FeishuSettingsModel::Bridge access;
    access.setStatusObserver = [&bridge](auto observer) { bridge.setStatusObserver(observer); };
    access.testConnection = [&bridge] { return bridge.testConnection(); };
    // Unlike makeModel(), this callback does not flush the saver. It passes on
    // stored.feishuConfig, so the typed fields must already be in stored when the test starts.
    FeishuSettingsModel model(*settings, access, [this, &bridge] { bridge.updateConfig(stored.feishuConfig); });
    FeishuTab tab(model);
    QTest::keyClicks(tab.appIdField(), "cli_a");
    QTest::keyClicks(tab.secretField(), "s3");

    platform.setEndpoint(platform.webSocketUrl(), 120);
    tab.testButton()->click();
    // Real requests need a running event loop. The wait ends as soon as the test is over, and the
    // assertion stops the test here rather than reading a result line that is not ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isTesting(); }, 10000));
    // The first tick is the model's mark for success; the second belongs to the message the bridge
    // returned.
    EXPECT_EQ(tab.resultLine()->text(), "✓ 凭据有效 ✓");
    ASSERT_FALSE(platform.requestsTo("/callback/ws/endpoint").isEmpty());
    EXPECT_TRUE(platform.requestsTo("/callback/ws/endpoint").last().body.contains("cli_a"));

    // The reply body "oops" does not appear in the expected text, which carries only the status
    // code.
    platform.answer("/callback/ws/endpoint", 500, "oops");
    tab.testButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isTesting(); }, 10000));
    EXPECT_EQ(tab.resultLine()->text(), "✗ 飞书 HTTP 错误 500");
}

// With ZAVELO_SETTINGS_SCREENSHOTS set to a folder, saves "settings-feishu-<theme>.png".
TEST_F(FeishuSettingsModelTest, RegisteredPageConnectedAfterATestInBothThemes)
{
    // With the switch on and both credentials filled in, the line can show the connection and the
    // test button can be clicked.
    stored.feishuConfig = FeishuConfig{"cli_a1b2c3", "secret", true, "ou_7f3e"};
    current = FeishuConnectionStatus::connected();
    for (DS::Theme theme : DS::Theme::allCases()) {
        // Stored before the sheet is built, so its widgets are created under this theme.
        DS::Theme::store(theme);
        SettingsSheet shown(new SettingsModel(services()),
                            {{SettingsTab::feishu, FeishuTab::sheetPage(heldBridge(), [] {})}});
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        shown.model().selectTab(SettingsTab::feishu);
        // Ends running fades at once; otherwise the grabbed image could show the page halfway
        // through a transition.
        for (DSTransitionOverlay *fade : shown.findChildren<DSTransitionOverlay *>())
            fade->finish();
        auto *tab = qobject_cast<FeishuTab *>(shown.page(SettingsTab::feishu));
        ASSERT_TRUE(tab);
        tab->testButton()->click();
        // The click above has already called the held testConnection, so tested is the promise of
        // this theme's page.
        tested->addResult(std::pair<bool, QString>(true, "凭据有效 ✓"));
        tested->finish();
        QCoreApplication::processEvents();
        EXPECT_EQ(tab->statusLine()->text(), "已连接 ✓");
        EXPECT_EQ(tab->resultLine()->text(), "✓ 凭据有效 ✓");
        // New label texts post layout requests. Delivering them now gives the widgets their final
        // geometry before the grab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = shown.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("ZAVELO_SETTINGS_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath("settings-feishu-" + theme.rawValue() + ".png")));
        }
    }
}

} // namespace
