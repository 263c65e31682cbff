/*
 * Checks that a SerialQueue runs its jobs one at a time on a thread of its own, in the order each
 * poster gave them, and hands values and exceptions back to the caller. Tests that need jobs to
 * stay waiting first occupy that thread with a QueueHold, look at the queue, then release it. What
 * the jobs wrote is read only after a drain or the queue's destruction has waited for them.
 */
#include "Core/Concurrency/SerialQueue.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <atomic>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Holds the queue's thread in a job until released, so that later jobs wait behind it.
class QueueHold {
public:
    explicit QueueHold(SerialQueue &queue)
    {
        // The job keeps the semaphores: it may still be inside acquire() when this is gone.
        queue.post([held = m_held, release = m_release] {
            held->release();
            release->acquire();
        });
        // Waits until the holding job has started, so it no longer counts among the jobs waiting
        // behind it.
        m_held->acquire();
    }
    ~QueueHold() { release(); }

    void release()
    {
        // The destructor calls this again after an explicit release; releasing a binary_semaphore
        // already at its maximum of 1 is undefined, so only the first call gets through.
        if (!m_released.exchange(true))
            m_release->release();
    }

private:
    const std::shared_ptr<std::binary_semaphore> m_held = std::make_shared<std::binary_semaphore>(0);
    const std::shared_ptr<std::binary_semaphore> m_release = std::make_shared<std::binary_semaphore>(0);
    std::atomic<bool> m_released = false;
};

} // namespace

TEST(SerialQueue, RunsJobsFromManyThreadsOneAtATimeInEachPostersOrder)
{
    constexpr int posters = 8;
    constexpr int jobsEach = 250;
    SerialQueue queue(QStringLiteral("test"));
    std::vector<std::vector<int>> seen(posters);
    std::atomic<int> running = 0;
    bool overlapped = false;
    bool offQueue = false;
    std::vector<std::thread> threads;
    for (int poster = 0; poster < posters; ++poster) {
        threads.emplace_back([&, poster] {
            for (int i = 0; i < jobsEach; ++i) {
                queue.post([&, poster, i] {
                    // The count before the increment must be 0; anything else means another job
                    // was still between its fetch_add and fetch_sub. The flag stays true once set.
                    overlapped = overlapped || running.fetch_add(1) != 0;
                    offQueue = offQueue || !queue.isCurrent();
                    seen[poster].push_back(i);
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // After the joins all 2000 posts have been made, so the drain covers every job and the plain
    // flags and vectors can be read here.
    queue.drain();

    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(offQueue) << "every job runs on the queue's own thread";
    EXPECT_FALSE(queue.isCurrent());
    for (int poster = 0; poster < posters; ++poster) {
        ASSERT_EQ(seen[poster].size(), size_t(jobsEach));
        for (int i = 0; i < jobsEach; ++i)
            EXPECT_EQ(seen[poster][i], i) << "poster " << poster;
    }
}

TEST(SerialQueue, RunReturnsTheValueOrRethrowsInTheCaller)
{
    SerialQueue queue(QStringLiteral("test"));
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_EQ(queue.run([&] { return std::this_thread::get_id() == caller ? 0 : 42; }), 42)
        << "the work runs on the queue, not in the caller";
    EXPECT_THROW(queue.run([]() -> int { throw std::runtime_error("broken"); }), std::runtime_error);
    EXPECT_EQ(queue.run([] { return QStringLiteral("after"); }), QStringLiteral("after")) << "the queue goes on";
}

TEST(SerialQueue, RunAndDrainFromTheQueueItselfRunInPlace)
{
    SerialQueue queue(QStringLiteral("test"));
    const int nested = queue.run([&] {
        queue.drain(); // would wait for itself
        std::thread::id outer = std::this_thread::get_id();
        return queue.run([&] { return std::this_thread::get_id() == outer ? 7 : -1; });
    });
    EXPECT_EQ(nested, 7);
}

TEST(SerialQueue, SubmitReturnsAtOnceAndTheFutureCarriesTheValueOrTheError)
{
    SerialQueue queue(QStringLiteral("test"));
    QueueHold hold(queue);
    QFuture<int> value = queue.submit([] { return 5; });
    QFuture<void> failure = queue.submit([] { throw std::runtime_error("broken"); });
    EXPECT_FALSE(value.isFinished()) << "submit does not wait for the job";
    EXPECT_EQ(queue.pendingJobs(), 2);

    hold.release();
    EXPECT_EQ(value.result(), 5);
    EXPECT_THROW(failure.waitForFinished(), std::runtime_error);
    EXPECT_EQ(queue.pendingJobs(), 0);
}

TEST(SerialQueue, DrainWaitsForEarlierJobsAndDestructionLetsPostedJobsRun)
{
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        SerialQueue queue(QStringLiteral("test"));
        auto hold = std::make_unique<QueueHold>(queue);
        queue.post([ran] { ran->fetch_add(1); });
        // Released from another thread, as drain() may block this one while the hold is in place.
        std::thread releaser([&] { hold->release(); });
        queue.drain();
        releaser.join();
        EXPECT_EQ(ran->load(), 1);

        // The new hold is built before the old one is destroyed, so the old one must already be
        // released or this constructor would wait forever.
        hold = std::make_unique<QueueHold>(queue);
        for (int i = 0; i < 20; ++i)
            queue.post([ran] { ran->fetch_add(1); });
        // Some of the 20 jobs may still be waiting when the scope ends; the queue's destructor
        // must let them run, which makes 1 + 20 = 21.
        hold->release();
    }
    EXPECT_EQ(ran->load(), 21);
}
