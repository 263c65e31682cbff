/*
 * Sends wheel events to a plain object and checks when a tracker reports scrolling and when it
 * announces the stop. A started tracker notices the events although it is never handed the object.
 * The clock moves only when a test advances it, so the 120 ms delay can be checked exactly. The
 * fixture's observer notes the clock time of the stops, and the tests compare that list.
 */
#include "Core/ScrollActivityTracker.h"
#include "Core/Extensions/NotificationCenter.h"
#include "support/ManualScheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

class ScrollActivityTrackerTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    QObject scrolledView;
    QObject observerContext;
    QList<std::chrono::milliseconds> stops;

    void SetUp() override
    {
        NotificationCenter::shared().observe(ScrollActivityTracker::didStopNotification, &observerContext,
                                             [this](const Notification &) { stops.append(clock.now()); });
    }

    void wheel()
    {
        // A bare event with the wheel type is enough, since the tracker is expected to go by the
        // type alone.
        QEvent event(QEvent::Wheel);
        QCoreApplication::sendEvent(&scrolledView, &event);
    }
};

TEST_F(ScrollActivityTrackerTest, OneBurstOfWheelEventsIsAnnouncedOnce120msAfterItsLastEvent)
{
    ScrollActivityTracker tracker(clock.scheduler());
    tracker.start();
    tracker.start(); // a second start installs nothing more

    // Two seconds of scrolling, one event every 16 ms.
    for (int i = 0; i < 125; ++i) {
        wheel();
        EXPECT_TRUE(tracker.isScrolling());
        // Steps of 16 ms stay below the 120 ms delay, so each new event has to push the end back.
        clock.advance(16ms);
        ASSERT_TRUE(tracker.isScrolling()) << "at " << clock.now().count() << " ms";
    }
    // The loop advances once more after its last event: that event came at 124 * 16 = 1984 ms, the
    // clock stands at 2000, and the one stop is due at 2104.
    const auto lastEvent = clock.now() - 16ms;
    clock.advance(1s);

    EXPECT_FALSE(tracker.isScrolling());
    EXPECT_EQ(stops, QList<std::chrono::milliseconds>{lastEvent + 120ms});
}

TEST_F(ScrollActivityTrackerTest, OtherEventsAndUnstartedTrackersAreIgnored)
{
    ScrollActivityTracker tracker(clock.scheduler());
    wheel();
    EXPECT_FALSE(tracker.isScrolling()) << "not started";

    tracker.start();
    QEvent other(QEvent::MouseMove);
    QCoreApplication::sendEvent(&scrolledView, &other);
    EXPECT_FALSE(tracker.isScrolling());
}

TEST_F(ScrollActivityTrackerTest, StopDuringAScrollClearsTheFlagWithoutAnnouncement)
{
    ScrollActivityTracker tracker(clock.scheduler());
    tracker.start();
    wheel();
    tracker.stop();
    EXPECT_FALSE(tracker.isScrolling());
    // Goes well past the 120 ms, so a pending end that stop() had failed to drop would show up in
    // the list.
    clock.advance(1s);
    EXPECT_TRUE(stops.isEmpty());

    wheel();
    EXPECT_FALSE(tracker.isScrolling()) << "a stopped tracker watches nothing";
}

TEST_F(ScrollActivityTrackerTest, ReleasedTrackerStillAnnouncesItsPendingStopAndIgnoresLaterEvents)
{
    auto tracker = std::make_unique<ScrollActivityTracker>(clock.scheduler());
    tracker->start();
    wheel();
    // Unlike stop(), destroying the tracker keeps the pending end, so the scheduled work must not
    // depend on the tracker being alive.
    tracker.reset();

    wheel(); // reaches no tracker
    clock.advance(1s);
    EXPECT_EQ(stops, QList<std::chrono::milliseconds>{120ms});
}

TEST_F(ScrollActivityTrackerTest, HoldKeepsScrollingThroughWheelBurstsUntilReleaseAnnouncesTheStopOnce)
{
    ScrollActivityTracker tracker(clock.scheduler());
    tracker.start();
    wheel(); // a burst whose end is pending when the hold begins
    tracker.hold();
    clock.advance(1s);
    EXPECT_TRUE(tracker.isScrolling()) << "the pending end must not cut the hold short";
    wheel();
    clock.advance(1s);
    EXPECT_TRUE(tracker.isScrolling()) << "nor a burst during the hold";
    EXPECT_TRUE(stops.isEmpty());

    // The ends of both bursts have passed by now, so the release itself must announce the stop, at
    // the current clock time and without a further 120 ms.
    tracker.release();
    EXPECT_FALSE(tracker.isScrolling());
    EXPECT_EQ(stops, QList<std::chrono::milliseconds>{clock.now()});
    tracker.release();
    clock.advance(1s);
    EXPECT_EQ(stops.size(), 1) << "a second release announces nothing";

    EXPECT_TRUE(tracker.isWatching()) << "the feed's wheel watching goes on";
    wheel();
    EXPECT_TRUE(tracker.isScrolling());
}

} // namespace
