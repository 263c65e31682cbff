/*
 * Takes an update from its package to the point where the application quits for the installer. The
 * fixture packages a newer build and publishes it into the root's update folder before a window
 * opens; the window then shows a badge on the settings button and offers the package in the update
 * panel. One test uses the ordinary environment, the other supplies its own, with a made-up
 * running bundle and a shell script as its installer. The second test needs a running event loop,
 * since it ends by quitting.
 */
#include "DesignSystem/DSButton.h"
#include "Settings/DataSafetyTab.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSheet.h"
#include "Settings/UpdatePanel.h"
#include "Window/SettingsToolbarButton.h"
#include "WindowEndToEndFixture.h"
#include "updater/BundleInfo.h"
#include "updater/SealSigner.h"
#include "updater/UpdatePackager.h"
#include "updater/UpdateTestKit.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The real window over a root whose update folder holds a package made by the packaging
// step, as a developer publishes one.
class UpdateSettingsEndToEndTest : public WindowEndToEndTest {
protected:
    // The order matters: a 4.3.0 bundle is made, then staged under the new version, build and
    // notes, and the staged result is published into the folder the window will look at.
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        const QString installed = work.filePath(QStringLiteral("installed"));
        ASSERT_NO_FATAL_FAILURE(UpdateTestKit::makeBundle(installed, QStringLiteral("4.3.0"), 1));
        UpdatePackager::Options options;
        options.installedFolder = installed;
        options.version = QStringLiteral("9.1.0");
        options.build = packageBuild;
        options.privateKeyPem = SealSigner::generatePrivatePem();
        options.notes = QStringLiteral("修复若干问题");
        const QString bundle = work.filePath(QStringLiteral("Zavelo.app"));
        UpdatePackager::stage(options, bundle);
        UpdatePackager::publish(bundle, options, DiskPaths(root.path()).updatesDir());
    }

    // Opens the window with the update channel the test gives; wrap in ASSERT_NO_FATAL_FAILURE.
    void showWindowWithUpdates(UpdateService::Environment environment)
    {
        app.emplace(DiskPaths(root.path()), true);
        // Set before the scene is built over the application, so the window starts out with this
        // environment and not the standard one.
        app->setUpdateEnvironment(std::move(environment));
        scene.emplace(*app);
        scene->show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    // Gives null when the sheet does not open or the page is of another type, so callers check
    // before use.
    UpdatePanel *openUpdatePanel()
    {
        SettingsSheet *sheet = openSettingsSheet();
        if (!sheet)
            return nullptr;
        sheet->model().selectTab(SettingsTab::dataSafety);
        auto *tab = qobject_cast<DataSafetyTab *>(sheet->page(SettingsTab::dataSafety));
        return tab ? tab->updatePanel() : nullptr;
    }

    QTemporaryDir work;
    // One above the build of the running program, which makes the package count as newer in the
    // ordinary environment too.
    const qint64 packageBuild = BundleInfo::currentBuild() + 1;
};

// Writes the installer's "ready" report beside the request it is given, then waits, as the
// installer does, while the application runs and its request is in place.
QString UpdateSettingsStandInInstaller(qint64 applicationPid)
{
    // The report is written under another name and then moved into place, so a reader does not
    // meet half of it. `kill -0` sends no signal and only asks whether the process exists; the
    // loop ends when the application is gone or the request is removed. The placeholder %1 takes
    // the process id, while "$1" stays as the script's own argument.
    return QStringLiteral("#!/bin/sh\n"
                          "exec </dev/null >/dev/null 2>&1\n"
                          "status=\"$(dirname \"$1\")/status.json\"\n"
                          "printf '{\"phase\":\"readyToQuit\",\"message\":\"等待应用退出\"}' > \"$status.part\"\n"
                          "mv \"$status.part\" \"$status\"\n"
                          "while kill -0 %1 && [ -e \"$1\" ]; do sleep 0.1; done\n")
        .arg(applicationPid);
}

} // namespace

TEST_F(UpdateSettingsEndToEndTest, APublishedPackageBadgesTheGearAndShowsInTheUpdatePanel)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_FALSE(window().settingsButton()->showsUpdateBadge());
    UpdatePanel *panel = openUpdatePanel();
    ASSERT_NE(panel, nullptr);
    waitUntil([&] { return window().settingsButton()->showsUpdateBadge(); }, "the gear shows the badge");
    waitUntil([&] { return panel->packageLine()->isVisible(); }, "the panel shows the package");
    EXPECT_EQ(panel->packageLine()->text(), QStringLiteral("新版本 9.1.0 (%1)").arg(packageBuild));
    EXPECT_EQ(panel->notes()->text(), QStringLiteral("修复若干问题"));
    EXPECT_TRUE(panel->installButton()->isVisible());
    EXPECT_EQ(panel->installButton()->text(), QStringLiteral("更新并重启"));
}

TEST_F(UpdateSettingsEndToEndTest, UpdateAndRestartSavesOnceClosesTheSheetAndQuitsWhenTheInstallerIsReady)
{
    const QString bundle = work.filePath(QStringLiteral("Running.app"));
    // The script goes to the installer's place inside the made-up bundle, which `bundlePath` below
    // names as the running one.
    ASSERT_NO_FATAL_FAILURE(UpdateTestKit::writeFile(
        bundle + QStringLiteral("/libexec/ZaveloUpdater"),
        UpdateSettingsStandInInstaller(QCoreApplication::applicationPid()).toUtf8(), true));
    UpdateService::Environment environment = UpdateService::Environment::standard();
    environment.currentBuild = [build = packageBuild - 1] { return build; };
    environment.bundlePath = [bundle] { return std::optional<QString>(bundle); };
    ASSERT_NO_FATAL_FAILURE(showWindowWithUpdates(std::move(environment)));
    UpdatePanel *panel = openUpdatePanel();
    ASSERT_NE(panel, nullptr);
    // Closing may destroy the sheet, so the check at the end accepts either a cleared pointer or a
    // hidden sheet.
    const QPointer<SettingsSheet> sheet = window().findChild<SettingsSheet *>();
    waitUntil([&] { return panel->installButton()->isVisible(); }, "the panel offers the package");

    // Quitting only ends a running event loop: the install runs inside one, which the quit
    // ends with 0 and the watchdog with 1.
    QSignalSpy saves(&*app, &ZaveloApp::configurationSaved);
    // Queued, so the click happens once exec() is running; clicked directly, it would come before
    // there is a loop to quit.
    QTimer::singleShot(0, panel->installButton(), &QAbstractButton::click);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    // Ten seconds bound the wait, so an installer report that never arrives fails the test instead
    // of hanging it.
    watchdog.start(10000);
    const int exitCode = QApplication::exec();

    EXPECT_EQ(exitCode, 0) << "the application was not asked to quit";
    EXPECT_EQ(saves.count(), 1);
    EXPECT_FALSE(window().scene().isSettingsShown());
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_TRUE(app->updateService().requiresQuit());
}
