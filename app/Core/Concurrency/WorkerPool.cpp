#include "Core/Concurrency/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/resource.h>

struct WorkerPool::Loop {
    qsizetype count = 0;
    const std::function<void(qsizetype)> *body = nullptr;
    unsigned helpersLeft = 0; // guarded by the pool's mutex
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> unfinished{0};
    std::mutex doneMutex;
    std::condition_variable done;
};

WorkerPool &WorkerPool::shared()
{
    // Never torn down: a search or load still running while the process exits must not
    // meet a pool that static destruction has already taken apart. Its idle threads end
    // with the process. At least two workers, so that one long job never holds up every
    // other.
    static WorkerPool *const pool = new WorkerPool(std::max(2u, std::thread::hardware_concurrency()));
    return *pool;
}

WorkerPool &WorkerPool::bulk()
{
    // Never torn down, as the shared pool.
    static WorkerPool *const pool = new WorkerPool(std::max(2u, std::thread::hardware_concurrency()), Priority::bulk);
    return *pool;
}

void WorkerPool::lowerToBulkPriority()
{
    // On Linux the niceness belongs to the thread: this leaves every other thread alone.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current < bulkNiceness)
        ::setpriority(PRIO_PROCESS, 0, bulkNiceness);
}

WorkerPool::WorkerPool(unsigned workerCount, Priority priority) : m_loopHelpers(workerCount > 0 ? workerCount - 1 : 0)
{
    m_workers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i) {
        m_workers.emplace_back([this, priority] {
            if (priority == Priority::bulk)
                lowerToBulkPriority();
            serve();
        });
    }
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard locker(m_mutex);
        m_stopping = true;
    }
    m_workArrived.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void WorkerPool::work(Loop &loop)
{
    for (;;) {
        const qsizetype index = loop.next.fetch_add(1);
        if (index >= loop.count)
            return;
        (*loop.body)(index);
        if (loop.unfinished.fetch_sub(1) == 1) {
            const std::lock_guard locker(loop.doneMutex);
            loop.done.notify_all();
        }
    }
}

void WorkerPool::serve()
{
    std::unique_lock locker(m_mutex);
    for (;;) {
        m_workArrived.wait(locker, [this] { return m_stopping || !m_loops.empty() || !m_jobs.empty(); });
        if (!m_loops.empty()) {
            const std::shared_ptr<Loop> loop = m_loops.front();
            // Every index is claimed already, or the loop has all its helpers: it leaves
            // the queue.
            if (loop->next.load() >= loop->count || loop->helpersLeft == 0) {
                m_loops.pop_front();
                continue;
            }
            --loop->helpersLeft;
            locker.unlock();
            work(*loop);
            locker.lock();
            continue;
        }
        if (m_jobs.empty())
            return; // stopping, and every posted job has run
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_runningJobs;
        locker.unlock();
        job();
        job = nullptr; // what the job holds is released before it counts as done
        locker.lock();
        if (--m_runningJobs == 0 && m_jobs.empty())
            m_jobsDone.notify_all();
    }
}

void WorkerPool::forEach(qsizetype count, const std::function<void(qsizetype)> &body)
{
    if (count <= 0)
        return;
    if (count == 1 || m_loopHelpers == 0) {
        for (qsizetype i = 0; i < count; ++i)
            body(i);
        return;
    }
    const auto loop = std::make_shared<Loop>();
    loop->count = count;
    loop->body = &body;
    loop->helpersLeft = unsigned(std::min<qsizetype>(m_loopHelpers, count - 1));
    loop->unfinished = count;
    {
        const std::lock_guard locker(m_mutex);
        m_loops.push_back(loop);
    }
    m_workArrived.notify_all();
    work(*loop);
    std::unique_lock locker(loop->doneMutex);
    loop->done.wait(locker, [&loop] { return loop->unfinished.load() == 0; });
}

void WorkerPool::post(Job job)
{
    {
        const std::lock_guard locker(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_workArrived.notify_one();
}

void WorkerPool::waitForDone()
{
    std::unique_lock locker(m_mutex);
    m_jobsDone.wait(locker, [this] { return m_runningJobs == 0 && m_jobs.empty(); });
}
