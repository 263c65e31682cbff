#pragma once

#include "Core/Concurrency/WorkExecutor.h"

#include <QList>
#include <utility>

// Keeps the jobs handed to it until the test runs them, in any order, on the test's thread.
class HeldExecutor : public WorkExecutor {
public:
    void post(Job job) override { m_jobs.append(std::move(job)); }
    qsizetype count() const { return m_jobs.size(); }
    void run(qsizetype index) { m_jobs.takeAt(index)(); }
    // Runs jobs until none is left, those the running jobs post included.
    void runAll()
    {
        while (!m_jobs.isEmpty())
            run(0);
    }
    // Runs only the jobs posted so far; those they post wait for the next call.
    void runPosted()
    {
        QList<Job> posted = std::exchange(m_jobs, {});
        for (Job &job : posted)
            job();
    }

private:
    QList<Job> m_jobs;
};
