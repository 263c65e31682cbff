#include "Core/Concurrency/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <deque>
#include <mutex>

namespace {

// The jobs wait in our own queue under a std::mutex, and Qt's event queue carries only an
// empty wake-up event per job. A job is built on one thread and run on another; ordering
// that through Qt's event queue alone happens inside QtCore's own locks, which
// ThreadSanitizer cannot see, so it would report every hand-over as a race.
class MainThreadQueue final : public QObject
{
public:
    static MainThreadQueue &shared()
    {
        // Never deleted: a worker may post while the process is ending.
        static MainThreadQueue *queue = [] {
            auto *made = new MainThreadQueue;
            made->moveToThread(QCoreApplication::instance()->thread());
            return made;
        }();
        return *queue;
    }

    void post(std::function<void()> job)
    {
        // The wake-up is made before the job is queued, so the main thread's take of the job
        // (under the lock) orders everything this thread did to both before it runs.
        auto *wake = new QEvent(wakeType());
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        QCoreApplication::postEvent(this, wake);
    }

protected:
    // One wake-up per job, each taking the oldest: a job runs after the events that were
    // queued when it was posted, and jobs run in the order they were posted.
    void customEvent(QEvent *) override
    {
        std::function<void()> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }

private:
    static QEvent::Type wakeType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
};

} // namespace

namespace MainThread {

void post(std::function<void()> job)
{
    MainThreadQueue::shared().post(std::move(job));
}

} // namespace MainThread
