#pragma once

#include "Editor/ViewModel/SerialExecutor.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// A serial queue on a thread of its own: jobs run one after another in the order they
// were posted. Destroying the queue lets the jobs already posted run, then ends the
// thread; jobs must therefore never wait for the thread that destroys it.
class SerialWorkQueue : public SerialExecutor {
public:
    explicit SerialWorkQueue(QString label);
    ~SerialWorkQueue() override;
    SerialWorkQueue(const SerialWorkQueue &) = delete;
    SerialWorkQueue &operator=(const SerialWorkQueue &) = delete;

    const QString &label() const { return m_label; }

    void post(Job job) override;
    // From a job of this queue it returns at once (waiting would never end).
    void drain() override;

private:
    void serve();

    const QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_jobArrived;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};
