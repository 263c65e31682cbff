/*
 * Drives the update panel over a real update service whose executor, clock and environment are
 * supplied by the test. A test may lay out the update folder with offer(), then calls open(),
 * starts a check, runs the held work with runPosted() and pumps the event loop before it reads the
 * widgets. Between the request and runPosted() the panel can be seen waiting.
 */
#include "DesignSystem/DSButton.h"
#include "Settings/UpdatePanel.h"
#include "Shell/UpdateService.h"
#include "support/HeldExecutor.h"
#include "support/ManualScheduler.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "updater/UpdateJsonKit.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The panel over the real update service of a test update folder; the running build is 11.
struct UpdatePanelRig {
    // Members are destroyed in reverse order, so the panel goes before the service it was built
    // on, and the service before the executor, clock and folder it was given.
    TempRoot root;
    ManualScheduler clock;
    HeldExecutor executor;
    std::unique_ptr<UpdateService> service;
    std::unique_ptr<UpdatePanel> panel;

    void offer(qint64 build, const QString &notes)
    {
        const QJsonObject manifest{{QStringLiteral("version"), QStringLiteral("5.0.0")},
                                   {QStringLiteral("build"), build},
                                   {QStringLiteral("createdAt"), QStringLiteral("2026-03-01T08:00:00Z")},
                                   {QStringLiteral("notes"), notes}};
        root.write(QStringLiteral(".updates/update.json"), UpdateJsonKit::encode(manifest));
        root.write(QStringLiteral(".updates/Zavelo.app.zip"), QByteArrayLiteral("zip"));
    }
    void open()
    {
        UpdateService::Environment environment;
        environment.currentBuild = [] { return qint64(11); };
        environment.bundlePath = [] { return std::optional<QString>(QStringLiteral("/opt/Zavelo")); };
        // Each variable reads as empty, so the environment of the machine running the tests cannot
        // reach the service.
        environment.environmentVariable = [](const char *) { return QString(); };
        environment.executor = &executor;
        environment.scheduler = clock.scheduler();
        environment.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC); };
        service = std::make_unique<UpdateService>(DiskPaths(root.path()), std::move(environment));
        panel = std::make_unique<UpdatePanel>(*service, QStringLiteral("4.3.0 (11)"));
        // isVisible() is true only for a widget whose window is shown, so the visibility checks
        // need this call.
        panel->show();
    }
};

} // namespace

TEST(UpdatePanelTest, WithoutAPackageOnlyTheCheckRowShowsAndItWaitsForTheCheck)
{
    UpdatePanelRig rig;
    rig.open();
    EXPECT_TRUE(rig.panel->checkButton()->isVisible());
    EXPECT_FALSE(rig.panel->installButton()->isVisible());
    EXPECT_FALSE(rig.panel->errorLine()->isVisible());
    rig.service->refreshAvailableUpdate();
    EXPECT_FALSE(rig.panel->checkButton()->isEnabled());
    EXPECT_EQ(rig.panel->statusLine()->text(), rig.service->checkState().message());
    rig.executor.runPosted();
    // Whatever the held work queued for the main thread is delivered here, before the widgets are
    // read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.panel->checkButton()->isEnabled());
    EXPECT_EQ(rig.panel->statusLine()->text(), QStringLiteral("暂无可安装的更新包"));
    EXPECT_EQ(rig.panel->statusLine()->objectName(), QStringLiteral("zavelo.update.status"));
}

TEST(UpdatePanelTest, AnOfferShowsItsBuildWithoutSeparatorsItsEmptyNotesAndAnEmptyInstallError)
{
    UpdatePanelRig rig;
    // Seven digits, so that a number formatted with group separators, such as 1,234,567, would
    // fail the comparison below.
    rig.offer(1234567, QString());
    rig.root.write(QStringLiteral(".updates/relaunch-error.txt"), QByteArray());
    rig.open();
    rig.service->refreshAvailableUpdate();
    rig.executor.runPosted();
    QCoreApplication::processEvents();
    ASSERT_TRUE(rig.service->available());
    EXPECT_EQ(rig.panel->packageLine()->text(), QStringLiteral("新版本 5.0.0 (1234567)"));
    EXPECT_TRUE(rig.panel->notes()->isVisible());
    EXPECT_EQ(rig.panel->notes()->text(), QString());
    EXPECT_TRUE(rig.panel->installButton()->isVisible());
    EXPECT_EQ(rig.panel->installButton()->text(), QStringLiteral("更新并重启"));
    EXPECT_FALSE(rig.panel->checkButton()->isVisible());
    EXPECT_FALSE(rig.panel->progressLine()->isVisible());
    // An error file that exists but is empty still counts as an error: the optional holds an empty
    // string, and the line shows without text.
    ASSERT_TRUE(rig.service->installError().has_value());
    EXPECT_TRUE(rig.panel->errorLine()->isVisible());
    EXPECT_EQ(rig.panel->errorLine()->text(), QString());
}
