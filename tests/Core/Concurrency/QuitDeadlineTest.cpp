#include "Core/Concurrency/QuitDeadline.h"

#include "Core/Concurrency/DedicatedThread.h"

#include <QSemaphore>
#include <atomic>
#include <future>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Counts the times the deadline left the process; a test's leaving only records.
struct Leaves {
    std::atomic<int> count = 0;
    QSemaphore left;
    QuitDeadline::Leave leave()
    {
        return [this] {
            ++count;
            left.release();
        };
    }
};

TEST(QuitDeadlineTest, LeavesOnlyWhenArmedAndTheBoundPassesFirst)
{
    Leaves leaves;
    {
        const QuitDeadline neverArmed(0ms, leaves.leave());
    }
    EXPECT_EQ(leaves.count, 0);
    {
        QuitDeadline endedInTime(1h, leaves.leave());
        endedInTime.arm();
    } // disarmed at once: the teardown ended within the bound
    EXPECT_EQ(leaves.count, 0);
    {
        QuitDeadline passed(0ms, leaves.leave());
        passed.arm();
        passed.arm();
        EXPECT_TRUE(leaves.left.tryAcquire(1, 10000));
    }
    EXPECT_EQ(leaves.count, 1);
}

// A termination signal arms the deadline from its own thread while the main thread may be
// arming it too, or be held: one deadline, counted from the first arming, leaves once.
TEST(QuitDeadlineTest, ArmedFromSeveralThreadsAtOnceItLeavesOnce)
{
    Leaves leaves;
    {
        QuitDeadline deadline(0ms, leaves.leave());
        std::vector<std::thread> arming;
        for (int i = 0; i < 4; ++i)
            arming.emplace_back([&deadline] { deadline.arm(); });
        for (std::thread &thread : arming)
            thread.join();
        EXPECT_TRUE(leaves.left.tryAcquire(1, 10000));
    }
    EXPECT_EQ(leaves.count, 1);
}

// The teardown waits for the dedicated threads of the jobs it stopped; were the deadline's
// watch one of them, every quit would wait for the bound and end as if cut short.
TEST(QuitDeadlineTest, TheTeardownDoesNotWaitForTheWatch)
{
    Leaves leaves;
    QuitDeadline deadline(1h, leaves.leave());
    deadline.arm();
    auto waited = std::async(std::launch::async, [] { DedicatedThread::waitForAll(); });
    EXPECT_EQ(waited.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(leaves.count, 0);
}

// Whoever started the process (a service manager, the installer, a script) can tell a quit
// that was cut short from one that ended cleanly with 0.
TEST(QuitDeadlineTest, ACutShortQuitEndsWithItsOwnStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_NE(QuitDeadline::cutShortStatus, 0);
    EXPECT_EXIT(QuitDeadline::leaveProcess(), ::testing::ExitedWithCode(QuitDeadline::cutShortStatus), "");
}

} // namespace
