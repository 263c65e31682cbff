#pragma once

#include "Core/Concurrency/WorkExecutor.h"

#include <QList>

// Keeps the jobs handed to it until the test runs them, in any order, on the test's thread.
class HeldExecutor : public WorkExecutor {
public:
    void post(Job job) override { m_jobs.append(std::move(job)); }
    qsizetype count() const { return m_jobs.size(); }
    void run(qsizetype index) { m_jobs.takeAt(index)(); }
    void runAll()
    {
        while (!m_jobs.isEmpty())
            run(0);
    }

private:
    QList<Job> m_jobs;
};
