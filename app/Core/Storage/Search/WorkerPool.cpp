#include "Core/Storage/Search/WorkerPool.h"

#include <algorithm>
#include <atomic>

struct WorkerPool::Loop {
    qsizetype count = 0;
    const std::function<void(qsizetype)> *body = nullptr;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> unfinished{0};
    std::mutex doneMutex;
    std::condition_variable done;
};

WorkerPool &WorkerPool::shared()
{
    // Never torn down: a search or load still running while the process exits must not
    // meet a pool that static destruction has already taken apart. Its idle threads end
    // with the process.
    static WorkerPool *const pool = new WorkerPool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return *pool;
}

WorkerPool::WorkerPool(unsigned workerCount)
{
    m_workers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i)
        m_workers.emplace_back([this] { serve(); });
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard locker(m_mutex);
        m_stopping = true;
    }
    m_loopArrived.notify_all();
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
    for (;;) {
        std::shared_ptr<Loop> loop;
        {
            std::unique_lock locker(m_mutex);
            m_loopArrived.wait(locker, [this] { return m_stopping || !m_loops.empty(); });
            if (m_loops.empty())
                return;
            loop = m_loops.front();
            // Every index is claimed already: the loop leaves the queue.
            if (loop->next.load() >= loop->count) {
                m_loops.pop_front();
                continue;
            }
        }
        work(*loop);
    }
}

void WorkerPool::forEach(qsizetype count, const std::function<void(qsizetype)> &body)
{
    if (count <= 0)
        return;
    if (count == 1 || m_workers.empty()) {
        for (qsizetype i = 0; i < count; ++i)
            body(i);
        return;
    }
    const auto loop = std::make_shared<Loop>();
    loop->count = count;
    loop->body = &body;
    loop->unfinished = count;
    {
        const std::lock_guard locker(m_mutex);
        m_loops.push_back(loop);
    }
    m_loopArrived.notify_all();
    work(*loop);
    std::unique_lock locker(loop->doneMutex);
    loop->done.wait(locker, [&loop] { return loop->unfinished.load() == 0; });
}
