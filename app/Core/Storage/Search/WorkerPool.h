#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads for data-parallel loops: loading the index day by day,
// scanning day folders, testing blocks of the cache against a query.
//
// Built on standard threads, mutexes and atomics only, so that ThreadSanitizer sees every
// hand-over (it cannot see inside Qt's own thread pool, which is not instrumented). The
// calling thread works on its own loop too, so a loop started from a worker (or while
// every worker is busy) still finishes.
class WorkerPool {
public:
    static WorkerPool &shared();

    explicit WorkerPool(unsigned workerCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Runs body(i) for every i in [0, count), in no particular order and possibly at the
    // same time; returns once all have run. The body must not throw.
    void forEach(qsizetype count, const std::function<void(qsizetype)> &body);

private:
    struct Loop;

    void serve();
    // Claims and runs indices of `loop` until none is left.
    static void work(Loop &loop);

    std::mutex m_mutex;
    std::condition_variable m_loopArrived;
    std::deque<std::shared_ptr<Loop>> m_loops;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
