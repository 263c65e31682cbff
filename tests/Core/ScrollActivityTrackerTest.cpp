#include "Core/Extensions/NotificationCenter.h"
#include "Core/ScrollActivityTracker.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A main-thread scheduler on a clock that only the test moves.
class ManualScheduler {
public:
    TimerKit::Scheduler scheduler()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> action) {
            auto entry = std::make_shared<Entry>(Entry{m_now + delay, std::move(action), false});
            m_entries.push_back(entry);
            return [entry] { entry->cancelled = true; };
        };
    }

    // Moves the clock, running every action that falls due on the way, in time order.
    void advance(std::chrono::milliseconds by)
    {
        const auto target = m_now + by;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto &entry : m_entries)
                if (!entry->cancelled && !entry->ran && entry->due <= target && (!next || entry->due < next->due))
                    next = entry;
            if (!next)
                break;
            m_now = next->due;
            next->ran = true;
            next->action();
        }
        m_now = target;
    }

    std::chrono::milliseconds now() const { return m_now; }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::function<void()> action;
        bool cancelled;
        bool ran = false;
    };
    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
};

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
        clock.advance(16ms);
        ASSERT_TRUE(tracker.isScrolling()) << "at " << clock.now().count() << " ms";
    }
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
    tracker.reset();

    wheel(); // reaches no tracker
    clock.advance(1s);
    EXPECT_EQ(stops, QList<std::chrono::milliseconds>{120ms});
}

} // namespace
