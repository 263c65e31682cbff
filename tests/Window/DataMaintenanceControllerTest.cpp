/*
 * Exercises how data maintenance begins and ends: beginning cancels start-up and stops the bridge,
 * ending rebuilds the window's state if start-up had been cancelled. The controller works on a
 * real start-up coordinator and search index, while its other services only record that they were
 * called. The end of maintenance is announced by the recovered signal, which the tests wait for
 * before they look at the recorded steps.
 */
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/StartupCoordinator.h"
#include "NotificationRecorder.h"
#include "RecordingViewModel.h"
#include "Window/DataMaintenanceController.h"
#include "support/TempRoot.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DataMaintenanceControllerTest : public ::testing::Test {
protected:
    DataMaintenanceController makeController()
    {
        DataMaintenanceController::Services services;
        services.startup = &startup;
        services.searchIndex = &index;
        services.viewModel = &viewModel;
        // The callbacks append to the fixture's `steps`, so tests can compare order as well as
        // presence. They capture the fixture, which outlives the controllers because those are
        // locals of the test bodies.
        services.stopFeishuBridge = [this] { steps << QStringLiteral("stop bridge"); };
        services.refreshDateIndex = [this] {
            steps << QStringLiteral("refresh dates");
            return QtFuture::makeReadyFuture();
        };
        services.runStartupJobs = [this] { steps << QStringLiteral("run start-up jobs"); };
        // Returned as a temporary, the controller is built directly in the caller's variable; a
        // QObject cannot be copied or moved.
        return DataMaintenanceController(services);
    }

    TempRoot root;
    StartupCoordinator startup;
    // Declared after `root` because members are initialised in declaration order and this one
    // reads root.path().
    SearchIndex index{DiskPaths(root.path())};
    RecordingViewModel viewModel;
    QStringList steps;
};

TEST_F(DataMaintenanceControllerTest, BeginStopsEverythingAndDisablesTheWindow)
{
    NotificationRecorder posted({NotificationNames::zaveloDataMaintenance});
    auto controller = makeController();
    startup.start(true, {});
    controller.setMaintenance(true);
    EXPECT_TRUE(controller.isActive());
    EXPECT_EQ(startup.state(), StartupCoordinator::State::cancelled);
    EXPECT_EQ(posted.notifications.size(), 1);
    EXPECT_EQ(steps, QStringList{QStringLiteral("stop bridge")});
}

TEST_F(DataMaintenanceControllerTest, EndAfterAFailedRestoreReloadsEverythingAndRunsTheJobsAgain)
{
    // A memo written behind the loaded index, the way a half-done restore would leave it.
    DayStore store{DiskPaths(root.path())};
    store.createMemo(QDate(2024, 2, 1), {QStringLiteral("before")});
    // The index has answered once before the second memo is written through a separate store, so
    // finding "restored" at the end shows that end() reloaded it.
    ASSERT_EQ(index.search(QStringLiteral("before"), 10).size(), 1);
    store.createMemo(QDate(2024, 2, 2), {QStringLiteral("restored")});

    NotificationRecorder posted({NotificationNames::refreshSidebarTags});
    auto controller = makeController();
    QSignalSpy recovered(&controller, &DataMaintenanceController::recovered);
    controller.begin();
    // Drops the "stop bridge" step recorded by begin(), leaving only what end() does.
    steps.clear();
    controller.end();
    // Maintenance is over as soon as end() returns, before the wait for recovered.
    EXPECT_FALSE(controller.isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recovered.size() == 1; }, 5000));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("refresh dates"), QStringLiteral("run start-up jobs")}));
    EXPECT_EQ(viewModel.calls, QStringList{QStringLiteral("refreshCurrentTimeline external")});
    EXPECT_EQ(posted.notifications.size(), 1);
    EXPECT_EQ(startup.state(), StartupCoordinator::State::waitingForContent);
    EXPECT_EQ(index.search(QStringLiteral("restored"), 10).size(), 1);
}

TEST_F(DataMaintenanceControllerTest, EndWithoutACancelledStartUpRebuildsNothing)
{
    auto controller = makeController();
    QSignalSpy recovered(&controller, &DataMaintenanceController::recovered);
    // Without begin() start-up was never cancelled: recovered is still emitted, but no dates, jobs
    // or timeline are refreshed.
    controller.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recovered.size() == 1; }, 5000));
    EXPECT_FALSE(controller.isActive());
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(viewModel.calls.isEmpty());
}

} // namespace
