#include "Core/Extensions/TimerKit.h"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

// An action scheduled for an object that is destroyed before the action falls due never
// runs; one scheduled after it for a living object shows the event loop got that far.
TEST(TimerKit, AnActionWhoseContextIsGoneNeverRuns)
{
    for (const TimerKit::Scheduler &scheduler : {TimerKit::mainThreadScheduler(), TimerKit::callingThreadScheduler()}) {
        auto doomed = std::make_unique<QObject>();
        QObject survivor;
        bool doomedRan = false;
        bool survivorRan = false;
        scheduler(doomed.get(), 1ms, [&doomedRan] { doomedRan = true; });
        scheduler(&survivor, 1ms, [&survivorRan] { survivorRan = true; });
        doomed.reset();
        ASSERT_TRUE(QTest::qWaitFor([&survivorRan] { return survivorRan; }, 5000));
        EXPECT_FALSE(doomedRan);
    }
}

TEST(TimerKit, ACancelledActionNeverRunsAndCancellingLateDoesNothing)
{
    QObject context;
    const TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler();
    int ran = 0;
    const TimerKit::CancelAction cancelFirst = scheduler(&context, 1ms, [&ran] { ran += 1; });
    const TimerKit::CancelAction cancelSecond = scheduler(&context, 1ms, [&ran] { ran += 10; });
    cancelFirst();
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran != 0; }, 5000));
    EXPECT_EQ(ran, 10);
    cancelSecond();
    EXPECT_EQ(ran, 10);
}
