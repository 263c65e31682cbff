#include "Window/WindowScene.h"
#include "Window/ToastView.h"
#include "ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/TempRoot.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowSceneTest : public ::testing::Test {
protected:
    // A test root moves the process's user defaults into itself; they come back here.
    ~WindowSceneTest() override { usePrivateUserDefaults(); }

    TempRoot root;
};

TEST_F(WindowSceneTest, WindowFollowsTheApplicationObjectAndTellsItAboutMaintenance)
{
    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window()));

    Q_EMIT app.orphanRecordingsRestored(QStringLiteral("自动恢复 2 段录音，已挂在「语音」标签下"));
    EXPECT_EQ(scene.window().recoveryToast()->text(), QStringLiteral("自动恢复 2 段录音，已挂在「语音」标签下"));

    scene.window().maintenance().begin();
    EXPECT_TRUE(app.dataMaintenance());
    scene.window().maintenance().end();
    EXPECT_FALSE(app.dataMaintenance());
}

} // namespace
