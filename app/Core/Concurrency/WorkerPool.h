#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The process's worker threads. They run single background jobs (post(), usually through
// Background::run) and help with data-parallel loops (forEach(): loading the index day by
// day, scanning day folders, testing blocks of the cache against a query). Loops come
// first: their callers are waiting for them.
//
// Built on standard threads, mutexes and atomics only, so that ThreadSanitizer sees every
// hand-over (it cannot see inside Qt's own thread pool, which is not instrumented). The
// calling thread works on its own loop too, so a loop started from a worker (or while
// every worker is busy) still finishes.
class WorkerPool {
public:
    using Job = std::function<void()>;

    // Bulk threads run long jobs nobody waits on frame by frame (a backup's snapshot) at a
    // lower scheduling priority, so that with every core busy the window's thread still
    // gets its turns.
    enum class Priority { normal, bulk };
    // The niceness bulk work runs at.
    static constexpr int bulkNiceness = 10;

    static WorkerPool &shared();
    // The process's bulk workers.
    static WorkerPool &bulk();
    // Lowers the calling thread (or a child process before it runs its program) to the bulk
    // priority; never raises it.
    static void lowerToBulkPriority();

    // A loop is helped by at most workerCount - 1 workers: with its caller, that keeps
    // one thread per worker.
    explicit WorkerPool(unsigned workerCount, Priority priority = Priority::normal);
    // Lets the posted jobs run, then ends the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Runs body(i) for every i in [0, count), in no particular order and possibly at the
    // same time; returns once all have run. The body must not throw.
    void forEach(qsizetype count, const std::function<void(qsizetype)> &body);

    // Queues `job` for the next free worker and returns at once. Jobs start in the order
    // they were posted. A job must not throw.
    void post(Job job);
    // Blocks until every posted job has run, those posted meanwhile too. Never call it from
    // a job.
    void waitForDone();

private:
    struct Loop;

    void serve();
    // Claims and runs indices of `loop` until none is left.
    static void work(Loop &loop);

    const unsigned m_loopHelpers;
    std::mutex m_mutex;
    std::condition_variable m_workArrived;
    std::condition_variable m_jobsDone;
    std::deque<std::shared_ptr<Loop>> m_loops;
    std::deque<Job> m_jobs;
    int m_runningJobs = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
