/*
 * Runs posted jobs one at a time, in order, on a thread of its own. post() queues under the mutex
 * and wakes serve(), and drain() waits for a marker job placed behind those already queued. The
 * destructor lets serve() empty the queue before joining.
 */
#include "Editor/ViewModel/SerialWorkQueue.h"

#include <future>

SerialWorkQueue::SerialWorkQueue(QString label)
    : m_label(std::move(label))
    , m_thread([this] { serve(); })
{
}

SerialWorkQueue::~SerialWorkQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_jobArrived.notify_one();
    m_thread.join();
}

void SerialWorkQueue::post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_jobArrived.notify_one();
}

void SerialWorkQueue::drain()
{
    // On the queue's own thread the marker could not run until the current job returned, so
    // waiting would deadlock.
    if (std::this_thread::get_id() == m_thread.get_id())
        return;
    std::promise<void> reached;
    std::future<void> done = reached.get_future();
    post([&reached] { reached.set_value(); });
    done.wait();
}

void SerialWorkQueue::serve()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobArrived.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and every posted job has run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs unlocked, so a job may itself post.
        job();
    }
}
