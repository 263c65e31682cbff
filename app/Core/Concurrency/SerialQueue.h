#pragma once

#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/SerialExecutor.h"

#include <QFuture>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

// A serial queue on a thread of its own, named by its label: jobs run one after another in
// the order they were posted, whichever threads posted them. Built on standard threads and
// mutexes only, so that ThreadSanitizer sees every hand-over.
//
// Destroying the queue lets the jobs already posted run, then ends the thread; jobs must
// therefore never wait for the thread that destroys it.
class SerialQueue : public SerialExecutor {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const QString &label() const { return m_label; }

    void post(Job job) override;
    // From a job of this queue it returns at once (waiting would never end).
    void drain() override;

    // True while the calling thread is this queue's own.
    bool isCurrent() const;
    // Jobs posted that have not started yet.
    qsizetype pendingJobs() const;

    // Runs `work` after every job posted before it and waits for it: returns its value, or
    // rethrows its exception here. Called from a job of this queue it runs `work` in place,
    // so that jobs can nest.
    template <typename Work>
    auto run(Work &&work) -> std::invoke_result_t<Work &>
    {
        using Result = std::invoke_result_t<Work &>;
        if constexpr (std::is_void_v<Result>) {
            runAndWait([&work] { work(); });
        } else {
            std::optional<Result> result;
            runAndWait([&work, &result] { result.emplace(work()); });
            return std::move(*result);
        }
    }

    // Queues `work` and returns at once; the future carries its value or its exception.
    template <typename Work>
    auto submit(Work work) -> QFuture<std::invoke_result_t<Work &>>
    {
        return Background::run(*this, std::move(work));
    }

private:
    void runAndWait(const std::function<void()> &body);
    void serve();

    const QString m_label;
    mutable std::mutex m_mutex;
    std::condition_variable m_jobArrived;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};
