#include "Core/Concurrency/QuitDeadline.h"

#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/Logger.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

struct QuitDeadline::Watch {
    using Clock = std::chrono::steady_clock;

    Watch(std::chrono::milliseconds theBound, Leave theLeave) : bound(theBound), leave(std::move(theLeave)) {}

    // Leaves unless disarmed within the bound of the arming.
    void run()
    {
        std::unique_lock locker(mutex);
        if (disarmedSignal.wait_until(locker, *armedAt + bound, [this] { return disarmed; }))
            return;
        locker.unlock();
        leave();
    }
    // True for the first arming only.
    bool arm()
    {
        const std::lock_guard locker(mutex);
        if (armedAt)
            return false;
        armedAt = Clock::now();
        return true;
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
    std::optional<Clock::time_point> armedAt;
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
    if (!m_watch->arm())
        return;
    // A plain thread nothing joins, which any thread may start: the teardown it watches must
    // not wait for it, and its end posts nothing to Qt.
    std::thread([watch = m_watch] { watch->run(); }).detach();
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
