#include "Core/Concurrency/WorkerPool.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <QList>
#include <atomic>
#include <semaphore>
#include <vector>

namespace {

// Runs a loop over `count` indices on `pool` and tells whether each ran exactly once.
bool eachIndexRunsOnce(WorkerPool &pool, qsizetype count)
{
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    pool.forEach(count, [&](qsizetype i) { runs[size_t(i)].fetch_add(1); });
    for (const std::atomic<int> &r : runs)
        if (r.load() != 1)
            return false;
    return true;
}

} // namespace

TEST(WorkerPool, LoopsRunEveryIndexOnceFromAnyThreadAndWithoutWorkers)
{
    for (unsigned workers : {0u, 1u, 4u}) {
        SCOPED_TRACE(workers);
        WorkerPool pool(workers);
        EXPECT_TRUE(eachIndexRunsOnce(pool, 1000));
        EXPECT_TRUE(eachIndexRunsOnce(pool, 1));
        EXPECT_TRUE(eachIndexRunsOnce(pool, 0));
    }

    // A loop started from a job, while the other workers are busy, still finishes.
    WorkerPool pool(2);
    std::binary_semaphore release{0};
    pool.post([&] { release.acquire(); });
    std::atomic<bool> nestedRanOnce = false;
    pool.post([&] { nestedRanOnce = eachIndexRunsOnce(pool, 500); });
    pool.post([&] { release.release(); });
    pool.waitForDone();
    EXPECT_TRUE(nestedRanOnce);
}

TEST(WorkerPool, WaitForDoneReturnsOnceEveryPostedJobHasRun)
{
    WorkerPool pool(3);
    std::atomic<int> ran = 0;
    for (int i = 0; i < 200; ++i) {
        pool.post([&pool, &ran, i] {
            ran.fetch_add(1);
            if (i % 50 == 0) // jobs posted by a job count too
                pool.post([&ran] { ran.fetch_add(1000); });
        });
    }
    pool.waitForDone();
    EXPECT_EQ(ran.load(), 200 + 4 * 1000);
}

namespace {

int nicenessOnAWorkerOf(WorkerPool &pool)
{
    std::atomic<int> niceness{-100};
    pool.post([&] { niceness = ::getpriority(PRIO_PROCESS, 0); });
    pool.waitForDone();
    return niceness;
}

// Bulk work gives way to the window's thread; the calling thread and other pools keep theirs.
TEST(WorkerPool, BulkWorkersRunAtALowerPriorityThanEveryOtherThread)
{
    const int own = ::getpriority(PRIO_PROCESS, 0);
    WorkerPool bulk(2, WorkerPool::Priority::bulk);
    WorkerPool normal(2);
    EXPECT_EQ(nicenessOnAWorkerOf(bulk), std::max(own, WorkerPool::bulkNiceness));
    EXPECT_EQ(nicenessOnAWorkerOf(normal), own);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), own);
}

} // namespace
