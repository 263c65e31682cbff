#include "Core/Concurrency/QuitDeadline.h"

#include "Core/Concurrency/DedicatedThread.h"
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/Logger.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <unistd.h>

struct QuitDeadline::Watch {
    using Clock = std::chrono::steady_clock;

    Watch(std::chrono::milliseconds bound, Leave leave) : bound(bound), leave(std::move(leave)) {}

    // Waits to be armed, then leaves unless disarmed within the bound of the arming.
    void run()
    {
        std::unique_lock locker(mutex);
        changed.wait(locker, [this] { return armedAt || disarmed; });
        if (disarmed || changed.wait_until(locker, *armedAt + bound, [this] { return disarmed; }))
            return;
        locker.unlock();
        leave();
    }
    void arm()
    {
        {
            const std::lock_guard locker(mutex);
            if (armedAt)
                return;
            armedAt = Clock::now();
        }
        changed.notify_all();
    }
    void disarm()
    {
        {
            const std::lock_guard locker(mutex);
            disarmed = true;
        }
        changed.notify_all();
    }

    const std::chrono::milliseconds bound;
    const Leave leave;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Clock::time_point> armedAt;
    bool disarmed = false;
};

QuitDeadline::QuitDeadline(std::chrono::milliseconds bound, Leave leave)
    : m_watch(std::make_shared<Watch>(bound, std::move(leave)))
{
    // The watch waits from now, so arming starts no thread and any thread may arm. The
    // teardown it watches waits for the other dedicated threads: not for this one.
    DedicatedThread::start([watch = m_watch] { watch->run(); }, DedicatedThread::Teardown::leavesJob);
}

QuitDeadline::~QuitDeadline()
{
    m_watch->disarm();
}

void QuitDeadline::arm()
{
    m_watch->arm();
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
