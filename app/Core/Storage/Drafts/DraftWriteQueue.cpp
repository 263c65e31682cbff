#include "Core/Storage/Drafts/DraftWriteQueue.h"

#include "Core/Storage/DataWriteCoordinator.h"

#include <QPromise>
#include <future>
#include <memory>

namespace {
thread_local bool onDraftWriteQueue = false;
} // namespace

DraftWriteQueue &DraftWriteQueue::shared()
{
    static DraftWriteQueue queue;
    return queue;
}

DraftWriteQueue::DraftWriteQueue()
    : m_worker([this] { serve(); })
{
}

DraftWriteQueue::~DraftWriteQueue()
{
    {
        const std::lock_guard locker(m_mutex);
        m_stopping = true;
    }
    m_jobArrived.notify_all();
    m_worker.join();
}

void DraftWriteQueue::serve()
{
    onDraftWriteQueue = true;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock locker(m_mutex);
            m_jobArrived.wait(locker, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

void DraftWriteQueue::run(const QString &rootPath, const std::function<void()> &job)
{
    if (onDraftWriteQueue || DataWriteCoordinator::shared(rootPath).isOnQueue()) {
        job();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        const std::lock_guard locker(m_mutex);
        m_jobs.emplace_back([&job, &done] {
            try {
                job();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
    }
    m_jobArrived.notify_one();
    finished.get();
}

QFuture<void> DraftWriteQueue::submit(std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    {
        const std::lock_guard locker(m_mutex);
        m_jobs.emplace_back([job = std::move(job), promise] {
            try {
                job();
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    }
    m_jobArrived.notify_one();
    return future;
}
