#include "DesignSystem/DSTheme.h"
#include "support/ManualScheduler.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "updater/LocalUpdateRequest.h"
#include "updater/UpdateFailure.h"
#include "updater/Installer/FakeInstallerPlatform.h"
#include "updater/Installer/InstallSequence.h"
#include "updater/Installer/InstallerArguments.h"
#include "updater/Installer/InstallerWindow.h"
#include "updater/Installer/LinuxInstallerPlatform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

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
        EXPECT_EQ(scene.window.button()->text(), QStringLiteral("关闭"));
        InstallerWindowTestSave(scene.window, QStringLiteral("updater-result-") + theme.rawValue() + QStringLiteral(".png"));
        EXPECT_EQ(scene.window.button()->text(), QStringLiteral("关闭"));
        QTest::mouseClick(scene.window.button(), Qt::LeftButton);
        EXPECT_EQ(quit.count(), 1);
    }
}

// The program's event loop ends with the run: after "关闭", after the result window is
// closed from the window manager, and after a cancelled run, never asking the window again
// (a close it ignored once made the loop spin between close and quit).
TEST(InstallerWindowTest, TheProgramEndsAfterCloseOrACancelledRun)
{
    const struct {
        const char *name;
        bool cancelFirst;
        std::function<void(InstallerWindow &)> end;
    } cases[] = {
        {"关闭", false, [](InstallerWindow &window) { QTest::mouseClick(window.button(), Qt::LeftButton); }},
        {"closing the result window", false, [](InstallerWindow &window) { window.close(); }},
        {"a cancelled run", true, [](InstallerWindow &) {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InstallerWindowScene scene;
        scene.window.show();
        if (c.cancelFirst)
            QTest::mouseClick(scene.window.button(), Qt::LeftButton);
        QTimer::singleShot(0, &scene.window, [&] {
            // A request that fails at once: the result, or the end of a cancelled run.
            scene.sequence.perform(QStringLiteral("/nowhere/install.zaveloupdate"));
            c.end(scene.window);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        watchdog.start(10000);
        EXPECT_EQ(QApplication::exec(), 0) << "the installer kept running";
        EXPECT_EQ(scene.sequence.isResult(), !c.cancelFirst);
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

TEST(InstallerWindowTest, TheLongestResultWithItsPathsFitsTheLabel)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        TempRoot root;
        const QString target = QDir(root.path()).canonicalPath() + QStringLiteral("/opt/Zavelo.app");
        ASSERT_TRUE(QDir().mkpath(target));
        LocalUpdateRequest request;
        request.targetPath = target;
        request.parentPID = 100;
        request.currentBuild = 11;
        request.manifest.version = QStringLiteral("4.3.1");
        request.manifest.build = 12;
        request.manifest.createdAt = QDateTime::currentDateTimeUtc();
        const QString path = LocalUpdateRequest::write(request, root.path() + QStringLiteral("/.updates"));

        // The swap fails and cannot put the old folder back: the longest text a user sees.
        ManualScheduler clock;
        FakeInstallerPlatform platform;
        auto app = std::make_shared<FakeProcessState>();
        app->pid = 100;
        app->bundle = target;
        platform.processes[100] = app;
        platform.verifyResult = [] {
            QPromise<QString> promise;
            promise.start();
            promise.addResult(QStringLiteral("/staging"));
            promise.finish();
            return promise.future();
        };
        const QString backup = QDir(root.path()).canonicalPath()
            + QStringLiteral("/opt/.Zavelo-update-backups.noindex/0F8FAD5B-D9CB-469F-A165-70867728950E.backup");
        platform.swapResult = [&](const QString &, const QString &, const LocalUpdateRequest &) {
            QPromise<QString> promise;
            promise.start();
            promise.setException(std::make_exception_ptr(UpdateInstaller::Failure(
                QStringLiteral("更新未完成，自动恢复也失败。旧应用完整保留在：") + backup
                + QStringLiteral("。请在文件管理器中将它移回 ") + target + QStringLiteral("。"))));
            promise.finish();
            return promise.future();
        };
        InstallSequence sequence{{&platform, [] { return QDateTime::currentDateTimeUtc(); }, clock.scheduler()}};
        InstallerWindow window{sequence};
        window.show();
        sequence.perform(path);
        app->terminated = true;
        clock.advance(std::chrono::milliseconds(100));
        ASSERT_TRUE(sequence.isResult());
        QLabel *label = window.label();
        EXPECT_EQ(label->text(), sequence.message());
        // Every line fits the label's width and all lines its height: nothing is clipped.
        const QRect needed = QFontMetrics(label->font())
                                 .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->width());
        EXPECT_LE(needed.height(), label->height());
        InstallerWindowTestSave(window, QStringLiteral("updater-result-long-") + theme.rawValue() + QStringLiteral(".png"));
    }
}
