/*
 * Checks a real window's motion by moving time by hand: an idle window stays still, and the search
 * palette's transitions follow their spring. The fixture loads three memos in real time and only
 * then installs the manual clock, so a test starts with a loaded feed. It then advances that clock
 * and reads the transition overlay at known points.
 */
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Window/ContentView.h"
#include "Window/SpotlightLayer.h"
#include "Window/SpotlightSearchView.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"
#include "support/ManualAnimationClock.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The real window over a root of three memos, shown and loaded.
class WindowMotionTest : public ::testing::Test {
protected:
    WindowMotionTest()
    {
        usePrivateUserDefaults();
        const QDate day = QDate::currentDate();
        for (int i = 1; i <= 3; ++i)
            StorageTestKit::put(root, day, StorageTestKit::memo(i, QStringLiteral("第 %1 条").arg(i)));
        app = std::make_unique<ZaveloApp>(DiskPaths(root.path()), true);
        scene = std::make_unique<WindowScene>(*app);
        scene->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&scene->window()));
        feed = scene->window().content()->findChild<DayFeedView *>();
        EXPECT_NE(feed, nullptr);
        // The feed fills while the event loop runs, so this wait spends real time, at most ten
        // seconds, before the manual clock takes over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return feed->feed()->memoRow(2) != nullptr; }, 10000));
        // From here on, every animation waits for the test's clock.
        clock = std::make_unique<ManualAnimationClock>();
        clock->advance(2s);
    }
    ~WindowMotionTest() override
    {
        // The scene was built on a reference to the app, so it goes first; both go here, while the
        // manual clock and the data root still exist.
        scene.reset();
        app.reset();
    }

    TempRoot root;
    std::unique_ptr<ZaveloApp> app;
    std::unique_ptr<WindowScene> scene;
    DayFeedView *feed = nullptr;
    std::unique_ptr<ManualAnimationClock> clock;
};

TEST_F(WindowMotionTest, AnIdleWindowRunsNoAnimationAndNoTimer)
{
    // A focused editor's caret blinks on the platform's own timer; nothing else may run.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    for (int second = 0; second < 10; ++second) {
        clock->advance(1s);
        // Lets work queued by each one-second step run, so an animation or timer it starts is
        // caught by the checks below.
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(clock->isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(&scene->window()), 0);
}

TEST_F(WindowMotionTest, SearchPaletteGrowsInWithAFadeAndTakesTheKeyboardAtOnce)
{
    ContentView *content = scene->window().content();
    content->controller().toggleSpotlight();
    SpotlightLayer *layer = content->spotlightLayer();
    ASSERT_NE(layer, nullptr);
    QPointer<DSTransitionOverlay> grow = layer->transition();
    ASSERT_TRUE(grow);
    // The clock has not moved since the toggle, so this is the first frame: 4% under full size and
    // fully transparent.
    EXPECT_DOUBLE_EQ(grow->pieceScale(0), 0.96);
    EXPECT_DOUBLE_EQ(grow->pieceOpacity(0), 0.0);
    ASSERT_NE(layer->panel(), nullptr);
    QTest::keyClicks(layer->panel()->queryField(), QStringLiteral("memo"));
    EXPECT_EQ(layer->panel()->queryField()->text(), QStringLiteral("memo")) << "typing reaches the live palette";
    const DS::Animation spring = DS::Animation::spring(0.28, 0.82);
    clock->advance(140ms);
    // The spring lasts 0.28 s, so 140 ms is progress 0.5, and the opacity equals the curve's value
    // there.
    EXPECT_NEAR(grow->pieceOpacity(0), spring.curve.valueForProgress(0.5), 1e-9);
    clock->advance(140ms);
    // Delivers pending deleteLater() requests now, so the QPointer shows whether the finished
    // overlay is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(grow.isNull());

    content->controller().toggleSpotlight();
    // Closing hides the layer at once, while the overlay goes on shrinking from 1.0 towards 0.96.
    EXPECT_FALSE(layer->isVisible());
    QPointer<DSTransitionOverlay> shrink = layer->transition();
    ASSERT_TRUE(shrink);
    clock->advance(140ms);
    EXPECT_NEAR(shrink->pieceScale(0), 1.0 - 0.04 * spring.curve.valueForProgress(0.5), 1e-9);
    clock->advance(140ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shrink.isNull());
    EXPECT_FALSE(clock->isAnimating());
}

} // namespace
