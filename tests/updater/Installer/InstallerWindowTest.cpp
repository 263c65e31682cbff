#include "DesignSystem/DSTheme.h"
#include "support/ManualScheduler.h"
#include "support/QtTestPrinters.h"
#include "updater/Installer/FakeInstallerPlatform.h"
#include "updater/Installer/InstallSequence.h"
#include "updater/Installer/InstallerArguments.h"
#include "updater/Installer/InstallerWindow.h"
#include "updater/Installer/LinuxInstallerPlatform.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A sequence whose verification never ends, so the window stays in its progress state
// until a request that fails its place check turns it into the result.
struct InstallerWindowScene {
    ManualScheduler clock;
    FakeInstallerPlatform platform;
    QPromise<QString> verification;
    InstallSequence sequence{{&platform, [] { return QDateTime::currentDateTimeUtc(); }, clock.scheduler()}};
    InstallerWindow window{sequence};

    InstallerWindowScene()
    {
        platform.verifyResult = [this] { return verification.future(); };
        verification.start();
    }
};

void InstallerWindowTestSave(QWidget &window, const QString &name)
{
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString folder = qEnvironmentVariable("ZAVELO_UPDATER_SCREENSHOTS");
    if (!folder.isEmpty()) {
        ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
    }
}

} // namespace

TEST(InstallerWindowTest, ProgressThenResultLayoutAndButtons)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        InstallerWindowScene scene;
        scene.window.show();
        EXPECT_EQ(scene.window.windowTitle(), QStringLiteral("Zavelo 更新"));
        EXPECT_EQ(scene.window.size(), QSize(400, 145));
        EXPECT_EQ(scene.window.label()->geometry(), QRect(24, 25, 352, 60));
        EXPECT_EQ(scene.window.progress()->geometry(), QRect(24, 98, 230, 16));
        EXPECT_EQ(scene.window.button()->geometry(), QRect(294, 93, 80, 30));
        EXPECT_EQ(scene.window.label()->text(), QStringLiteral("正在准备更新…"));
        EXPECT_EQ(scene.window.button()->text(), QStringLiteral("取消"));
        InstallerWindowTestSave(scene.window, QStringLiteral("updater-progress-") + theme.rawValue() + QStringLiteral(".png"));

        // A window-manager close cancels while cancelling is possible.
        QCloseEvent close;
        QCoreApplication::sendEvent(&scene.window, &close);
        EXPECT_TRUE(scene.sequence.isCancelled());
        EXPECT_FALSE(scene.window.button()->isEnabled());
    }
}

TEST(InstallerWindowTest, TheResultWindowShowsTheFailureWithAClosingButton)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        InstallerWindowScene scene;
        QSignalSpy quit(&scene.sequence, &InstallSequence::quitRequested);
        scene.window.show();
        scene.sequence.perform(QStringLiteral("/nowhere/install.zaveloupdate"));
        EXPECT_EQ(scene.window.size(), QSize(400, 240));
        EXPECT_EQ(scene.window.label()->geometry(), QRect(24, 25, 352, 145));
        EXPECT_EQ(scene.window.button()->geometry(), QRect(294, 188, 80, 30));
        EXPECT_FALSE(scene.window.progress()->isVisible());
        EXPECT_EQ(scene.window.label()->text(), QStringLiteral("更新未完成\n更新请求位置无效"));
        InstallerWindowTestSave(scene.window, QStringLiteral("updater-result-") + theme.rawValue() + QStringLiteral(".png"));
        EXPECT_EQ(scene.window.button()->text(), QStringLiteral("关闭"));
        QTest::mouseClick(scene.window.button(), Qt::LeftButton);
        EXPECT_EQ(quit.count(), 1);
    }
}

TEST(InstallerWindowTest, OnlyOneArgumentIsARequest)
{
    const struct {
        QStringList arguments;
        std::optional<QString> request;
    } cases[] = {
        {{QStringLiteral("ZaveloUpdater")}, std::nullopt},
        {{QStringLiteral("ZaveloUpdater"), QStringLiteral("/r/install.zaveloupdate")}, QStringLiteral("/r/install.zaveloupdate")},
        {{QStringLiteral("ZaveloUpdater"), QStringLiteral("/a"), QStringLiteral("/b")}, std::nullopt},
        {{QStringLiteral("ZaveloUpdater"), QString()}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InstallerArguments::requestPath(c.arguments), c.request) << c.arguments.join(QLatin1Char(' ')).toStdString();
}

TEST(InstallerWindowTest, ARelaunchedApplicationGetsTheFixtureAndTheReadyFileOnly)
{
    const QStringList current = {QStringLiteral("DISPLAY=:1"), QStringLiteral("ZAVELO_UI_TESTING=1"),
                                 QStringLiteral("ZAVELO_UI_FIXTURE=old"), QStringLiteral("ZAVELO_TEST_HOST=1"),
                                 QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus")};
    EXPECT_EQ(LinuxInstallerPlatform::launchEnvironment(current, std::nullopt, QStringLiteral("/r/ready")),
              (QStringList{QStringLiteral("DISPLAY=:1"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus"),
                           QStringLiteral("ZAVELO_UPDATE_READY_FILE=/r/ready")}));
    EXPECT_EQ(LinuxInstallerPlatform::launchEnvironment(current, QStringLiteral("demo"), QStringLiteral("/r/ready")),
              (QStringList{QStringLiteral("DISPLAY=:1"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus"),
                           QStringLiteral("ZAVELO_UI_TESTING=1"), QStringLiteral("ZAVELO_UI_FIXTURE=demo"),
                           QStringLiteral("ZAVELO_UPDATE_READY_FILE=/r/ready")}));
}
