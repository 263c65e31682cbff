/*
 * Starts each job on its own QThread and keeps one process-wide count of the jobs a teardown must
 * wait for. start() raises the count, the job's thread lowers it when the job returns, and
 * waitForAll() sleeps until it is zero.
 */
#include "Core/Concurrency/DedicatedThread.h"

#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace {

struct RunningJobs {
    std::mutex mutex;
    std::condition_variable allEnded;
    int count = 0;
};

RunningJobs &runningJobs()
{
    // Never destroyed: a job may still end while the process exits.
    static RunningJobs *const jobs = new RunningJobs;
    return *jobs;
}

} // namespace

DedicatedThread::StopRequest DedicatedThread::start(std::function<void()> job, Teardown teardown)
{
    RunningJobs &jobs = runningJobs();
    const bool counted = teardown == Teardown::waitsForJob;
    // Counted before the thread exists: a waitForAll() right after start() would otherwise find
    // zero and return with the job yet to run.
    if (counted) {
        const std::lock_guard lock(jobs.mutex);
        ++jobs.count;
    }
    QThread *thread = QThread::create([job = std::move(job), &jobs, counted] {
        job();
        if (!counted)
            return;
        const std::lock_guard lock(jobs.mutex);
        if (--jobs.count == 0)
            jobs.allEnded.notify_all();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
    // Made after start(), which clears an earlier interruption request.
    return [thread = QPointer<QThread>(thread)] {
        // Null once deleteLater() has removed the finished thread.
        if (thread)
            thread->requestInterruption();
    };
}

void DedicatedThread::waitForAll()
{
    RunningJobs &jobs = runningJobs();
    std::unique_lock lock(jobs.mutex);
    jobs.allEnded.wait(lock, [&jobs] { return jobs.count == 0; });
}
