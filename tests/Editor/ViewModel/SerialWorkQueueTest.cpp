/*
 * Exercises a queue that runs posted jobs one after another. Each test posts jobs that touch local
 * state, then uses drain() or the queue's destruction as the point after which that state can be
 * checked. A drain called from inside a job is covered too.
 */
#include "Editor/ViewModel/SerialWorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

TEST(SerialWorkQueue, RunsJobsOneAtATimeInTheOrderPosted)
{
    SerialWorkQueue queue(QStringLiteral("test"));
    std::vector<int> order;
    std::atomic<int> running = 0;
    bool overlapped = false;
    for (int i = 0; i < 200; ++i) {
        queue.post([&, i] {
            // fetch_add returns the count before the increment, so anything but 0 means another
            // job was inside at the same moment.
            overlapped = overlapped || running.fetch_add(1) != 0;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    queue.drain();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialWorkQueue, DrainWaitsForEarlierJobsAndReturnsAtOnceFromAJob)
{
    SerialWorkQueue queue(QStringLiteral("test"));
    std::atomic<bool> slowJobDone = false;
    queue.post([&] {
        for (int i = 0; i < 10000; ++i)
            std::this_thread::yield();
        slowJobDone = true;
    });
    queue.drain();
    EXPECT_TRUE(slowJobDone);

    bool innerDrainReturned = false;
    queue.post([&] {
        queue.drain(); // would wait for itself
        innerDrainReturned = true;
    });
    queue.drain();
    EXPECT_TRUE(innerDrainReturned);
}

TEST(SerialWorkQueue, JobsPostedBeforeDestructionStillRun)
{
    // The jobs share ownership of the counter, so it outlives the block that destroys the queue.
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        SerialWorkQueue queue(QStringLiteral("test"));
        for (int i = 0; i < 50; ++i)
            queue.post([ran] { ran->fetch_add(1); });
    }
    EXPECT_EQ(ran->load(), 50);
}
