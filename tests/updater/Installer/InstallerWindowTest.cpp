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
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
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
        EXPECT_EQ(scene.window.message()->geometry(), QRect(24, 25, 352, 60));
        EXPECT_EQ(scene.window.progress()->geometry(), QRect(24, 98, 230, 16));
        EXPECT_EQ(scene.window.button()->geometry(), QRect(294, 93, 80, 30));
        EXPECT_EQ(scene.window.message()->toPlainText(), QStringLiteral("正在准备更新…"));
        EXPECT_EQ(scene.window.button()->text(), QStringLiteral("取消"));
        InstallerWindowTestSave(scene.window, QStringLiteral("updater-progress-") + theme.rawValue() + QStringLiteral(".png"));

        // A window-manager close cancels while cancelling is possible.
        QCloseEvent close;
        QCoreApplication::sendEvent(&scene.window, &close);
        EXPECT_TRUE(scene.sequence.isCancelled());
        EXPECT_FALSE(scene.window.button()->isEnabled());
    }
}

// The window opens with its frame in the middle of its screen's available area.
TEST(InstallerWindowTest, TheWindowOpensCentredOnItsScreen)
{
    InstallerWindowScene scene;
    scene.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
    ASSERT_NE(scene.window.screen(), nullptr);
    EXPECT_EQ(scene.window.frameGeometry().center(), scene.window.screen()->availableGeometry().center());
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
        EXPECT_EQ(scene.window.message()->geometry(), QRect(24, 25, 352, 145));
        EXPECT_EQ(scene.window.button()->geometry(), QRect(294, 188, 80, 30));
        EXPECT_FALSE(scene.window.progress()->isVisible());
        EXPECT_EQ(scene.window.message()->toPlainText(), QStringLiteral("更新未完成\n更新请求位置无效"));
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

// A swap that fails and cannot put the old folder back names both folders: the longest text
// a user sees, and the user moves the folder back by hand, so it shows whole whatever the
// folders are called: wrapped (anywhere, where a name gives no other place), the window grown
// to hold it up to the screen's height, past which it scrolls.
TEST(InstallerWindowTest, TheLongestResultShowsItsPathsWhole)
{
    const QString unbroken(120, QLatin1Char('x'));
    struct Case {
        std::string name;
        // Between the temporary folder and the installation's "opt" folder.
        QString folders;
        bool scrolls;
        const char *screenshot;
    };
    std::vector<Case> cases = {
        {"the temporary folder as it is", QString(), false, "updater-result-long-"},
        {"a folder name without a place to break", unbroken, false, nullptr},
        {"folders taller than the screen", QStringList(12, unbroken).join(QLatin1Char('/')), true, nullptr},
    };
    // Whatever the temporary folder's length, one of these ends a line just where a scroll
    // bar would push its last word onto a line of its own.
    for (int length = 1; length <= 24; ++length) {
        QString folder = QStringLiteral("folder-name-");
        folder += QString(length, QLatin1Char('x'));
        cases.push_back({"a folder name " + std::to_string(folder.size()) + " characters long", folder, false, nullptr});
    }
    for (const auto &c : cases) {
        for (const DS::Theme theme : DS::Theme::allCases()) {
            SCOPED_TRACE(c.name + " " + theme.rawValue().toStdString());
            DS::Theme::store(theme);
            TempRoot root;
            QString opt = QDir(root.path()).canonicalPath();
            if (!c.folders.isEmpty())
                opt += QLatin1Char('/') + c.folders;
            opt += QStringLiteral("/opt");
            const QString target = opt + QStringLiteral("/Zavelo.app");
            ASSERT_TRUE(QDir().mkpath(target));
            LocalUpdateRequest request;
            request.targetPath = target;
            request.parentPID = 100;
            request.currentBuild = 11;
            request.manifest.version = QStringLiteral("4.3.1");
            request.manifest.build = 12;
            request.manifest.createdAt = QDateTime::currentDateTimeUtc();
            const QString path = LocalUpdateRequest::write(request, root.path() + QStringLiteral("/.updates"));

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
            const QString backup =
                opt + QStringLiteral("/.Zavelo-update-backups.noindex/0F8FAD5B-D9CB-469F-A165-70867728950E.backup");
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

            QTextEdit *message = window.message();
            EXPECT_EQ(message->toPlainText(), sequence.message());
            EXPECT_TRUE(message->toPlainText().contains(backup));
            EXPECT_TRUE(message->toPlainText().contains(target));
            // No line runs past the message's right edge.
            const QWidget *text = message->viewport();
            EXPECT_LE(message->document()->idealWidth(), text->width());
            // Every line is in view, or a scroll away.
            const qreal lines = message->document()->size().height();
            QScrollBar *scroll = message->verticalScrollBar();
            EXPECT_EQ(scroll->isVisible(), c.scrolls);
            EXPECT_LE(lines, text->height() + (c.scrolls ? scroll->maximum() : 0));
            // The window holds the message and the button below it, and stays on the screen.
            const QRect button = window.button()->geometry();
            EXPECT_GE(button.top(), message->geometry().bottom());
            EXPECT_TRUE(window.rect().contains(button));
            EXPECT_LE(window.height(), window.screen()->availableGeometry().height());
            EXPECT_EQ(window.width(), 400);
            if (c.screenshot) {
                InstallerWindowTestSave(window,
                                        QLatin1String(c.screenshot) + theme.rawValue() + QStringLiteral(".png"));
            }
        }
    }
}
