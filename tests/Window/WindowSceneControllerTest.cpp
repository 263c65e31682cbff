/*
 * Tests the window scene's controller without a window: a manual scheduler, a quit flag and a
 * termination counter serve as its services. A test calls the controller or posts a notification,
 * then reads its state, its signals or the counter.
 */
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Window/WindowSceneController.h"
#include "support/ManualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class WindowSceneControllerTest : public ::testing::Test {
protected:
    // The lambdas read the fixture's members when called, so a test can flip requiresQuit later.
    // The clock is declared before the scene because its scheduler is needed to build it.
    WindowSceneControllerTest()
        : scene(WindowSceneController::Services{clock.scheduler(), [this] { return requiresQuit; },
                                                [this] { ++terminations; }})
    {
    }
    // The stored theme outlives the controller, so it is put back for the next test.
    ~WindowSceneControllerTest() override { DS::Theme::store(DS::Theme::morning); }

    ManualScheduler clock;
    bool requiresQuit = false;
    int terminations = 0;
    WindowSceneController scene;
};

TEST_F(WindowSceneControllerTest, ASecondRecoveryTextStaysThreeSecondsFromItsArrival)
{
    const QString first = QStringLiteral("自动恢复 3 段录音，已挂在「语音」标签下");
    const QString second = QStringLiteral("自动恢复 1 段录音，已挂在「语音」标签下");
    scene.showRecoveryToast(first);
    clock.advance(2s);
    scene.showRecoveryToast(second);
    // The second text arrived at 2 s, so it must outlast the first one's end at 3 s, still show at
    // 4.999 s and go at 5 s.
    clock.advance(2999ms);
    EXPECT_EQ(scene.recoveryToast(), second);
    clock.advance(1ms);
    EXPECT_FALSE(scene.recoveryToast().has_value());
}

TEST_F(WindowSceneControllerTest, SidebarAndFocusFollowTheirNotifications)
{
    QSignalSpy focus(&scene, &WindowSceneController::searchFieldFocusRequested);
    NotificationCenter::shared().post(NotificationNames::toggleSidebar);
    EXPECT_TRUE(scene.isSidebarHidden());
    scene.toggleSidebar();
    EXPECT_FALSE(scene.isSidebarHidden());
    NotificationCenter::shared().post(NotificationNames::focusSearchField);
    EXPECT_EQ(focus.size(), 1);
}

TEST_F(WindowSceneControllerTest, ClosingSettingsQuitsOnlyWhileAnUpdateWaits)
{
    scene.showSettings();
    scene.settingsDismissed();
    EXPECT_FALSE(scene.isSettingsShown());
    EXPECT_EQ(terminations, 0);
    scene.showSettings();
    requiresQuit = true;
    scene.settingsDismissed();
    EXPECT_EQ(terminations, 1);
}

TEST_F(WindowSceneControllerTest, ThemeIsStoredAndAnnouncedOnChange)
{
    QSignalSpy changed(&scene, &WindowSceneController::themeChanged);
    scene.setTheme(DS::Theme::ink);
    EXPECT_EQ(DS::Theme::current(), DS::Theme::ink);
    scene.setTheme(DS::Theme::ink);
    // Setting the theme already in use emits nothing, so two calls give one signal.
    EXPECT_EQ(changed.size(), 1);
}

} // namespace
