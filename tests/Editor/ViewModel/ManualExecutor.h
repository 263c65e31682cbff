#pragma once

#include "Core/Concurrency/SerialExecutor.h"

#include <QList>
#include <mutex>

// An executor that holds every job until the test releases it, in any order. Released
// jobs run on the test's thread; draining runs every held job, also those posted meanwhile.
class ManualExecutor : public SerialExecutor {
public:
    void post(Job job) override
    {
        std::lock_guard lock(m_mutex);
        m_jobs.append(std::move(job));
    }

    void drain() override { runAll(); }

    qsizetype pending() const
    {
        std::lock_guard lock(m_mutex);
        return m_jobs.size();
    }

    // Runs the held job at `index` (0 is the oldest).
    void runAt(qsizetype index)
    {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            job = m_jobs.takeAt(index);
        }
        job();
    }

    void runNext() { runAt(0); }

    // Runs the held jobs, oldest first, until none is left.
    void runAll()
    {
        while (pending() > 0)
            runNext();
    }

    // Forgets every held job, as a process that ends before they run.
    void dropAll()
    {
        QList<Job> dropped;
        {
            std::lock_guard lock(m_mutex);
            dropped.swap(m_jobs);
        }
    }

private:
    mutable std::mutex m_mutex;
    QList<Job> m_jobs;
};
