#include "Core/Concurrency/SerialQueue.h"

#include <exception>
#include <memory>
#include <pthread.h>

namespace {

// The queue whose thread the calling thread is, if any.
thread_local const SerialQueue *t_currentQueue = nullptr;

// Names the calling thread after the queue, for debuggers and the system's thread lists.
// Linux keeps at most 15 bytes of a thread name.
void nameCurrentThread(const QString &label)
{
    QByteArray name = label.toUtf8();
    name.truncate(15);
    pthread_setname_np(pthread_self(), name.constData());
}

} // namespace

SerialQueue::SerialQueue(QString label)
    : m_label(std::move(label))
    , m_thread([this] { serve(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_jobArrived.notify_one();
    m_thread.join();
}

void SerialQueue::post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_jobArrived.notify_one();
}

void SerialQueue::drain()
{
    runAndWait([] {});
}

bool SerialQueue::isCurrent() const
{
    return t_currentQueue == this;
}

qsizetype SerialQueue::pendingJobs() const
{
    const std::lock_guard lock(m_mutex);
    return qsizetype(m_jobs.size());
}

void SerialQueue::runAndWait(const std::function<void()> &body)
{
    if (isCurrent()) {
        body();
        return;
    }
    // Shared with the job, which may still release the lock after the caller woke. The
    // caller takes the error out, so the job holds no reference to it once the caller runs on.
    struct Completion {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr error;
    };
    const auto completion = std::make_shared<Completion>();
    post([&body, completion] {
        std::exception_ptr error;
        try {
            body();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(completion->mutex);
        completion->error = std::move(error);
        completion->done = true;
        completion->finished.notify_one();
    });
    std::exception_ptr error;
    {
        std::unique_lock lock(completion->mutex);
        completion->finished.wait(lock, [&completion] { return completion->done; });
        error = std::move(completion->error);
    }
    if (error)
        std::rethrow_exception(error);
}

void SerialQueue::serve()
{
    t_currentQueue = this;
    nameCurrentThread(m_label);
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
        job();
    }
}
