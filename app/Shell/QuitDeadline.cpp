/*
 * Runs a watcher thread that waits on a condition variable and calls the leave function unless the
 * destructor disarms it first.
 */
#include "Shell/QuitDeadline.h"

#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/Logger.h"

#include <unistd.h>

QuitDeadline::QuitDeadline(std::chrono::milliseconds bound, Leave leave) : m_bound(bound), m_leave(std::move(leave)) {}

QuitDeadline::~QuitDeadline()
{
    {
        // Set under the mutex so the watcher cannot miss it between testing the flag and going to
        // sleep.
        const std::lock_guard locker(m_mutex);
        m_disarmed = true;
    }
    m_disarmedSignal.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

void QuitDeadline::arm()
{
    // Assigning to a thread that is still joinable would terminate the process.
    if (m_watcher.joinable())
        return;
    m_watcher = std::thread([this] { watch(); });
}

void QuitDeadline::armWhenStopping(const QObject *context)
{
    QObject::connect(&ProcessStop::shared(), &ProcessStop::requested, context, [this] { arm(); });
}

void QuitDeadline::watch()
{
    std::unique_lock locker(m_mutex);
    if (m_disarmedSignal.wait_for(locker, m_bound, [this] { return m_disarmed; }))
        return;
    // Released first, so the leave function never runs with the mutex held.
    locker.unlock();
    m_leave();
}

void QuitDeadline::leaveProcess()
{
    qCCritical(Logger::app).noquote() << QStringLiteral("退出超时：仍有后台任务未结束，直接结束进程");
    ::_exit(0);
}
