#include "Core/Concurrency/QuitDeadline.h"

#include "Core/Concurrency/DedicatedThread.h"
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/Logger.h"

#include <condition_variable>
#include <mutex>
#include <unistd.h>

struct QuitDeadline::Watch {
    Watch(std::chrono::milliseconds bound, Leave leave) : bound(bound), leave(std::move(leave)) {}

    // Leaves unless disarmed within the bound.
    void run()
    {
        std::unique_lock locker(mutex);
        if (disarmedSignal.wait_for(locker, bound, [this] { return disarmed; }))
            return;
        locker.unlock();
        leave();
    }
    void disarm()
    {
        {
            const std::lock_guard locker(mutex);
            disarmed = true;
        }
        disarmedSignal.notify_all();
    }

    const std::chrono::milliseconds bound;
    const Leave leave;
    std::mutex mutex;
    std::condition_variable disarmedSignal;
    bool disarmed = false;
};

QuitDeadline::QuitDeadline(std::chrono::milliseconds bound, Leave leave)
    : m_watch(std::make_shared<Watch>(bound, std::move(leave)))
{
}

QuitDeadline::~QuitDeadline()
{
    m_watch->disarm();
}

void QuitDeadline::arm()
{
    if (m_armed)
        return;
    m_armed = true;
    // The teardown it watches waits for the other dedicated threads: not for this one.
    DedicatedThread::start([watch = m_watch] { watch->run(); }, DedicatedThread::Teardown::leavesJob);
}

void QuitDeadline::armWhenStopping(const QObject *context)
{
    QObject::connect(&ProcessStop::shared(), &ProcessStop::requested, context, [this] { arm(); });
}

void QuitDeadline::leaveProcess()
{
    qCCritical(Logger::app).noquote() << QStringLiteral("退出超时：仍有后台任务未结束，直接结束进程（退出状态 %1）")
                                             .arg(cutShortStatus);
    ::_exit(cutShortStatus);
}
