#pragma once

#include "Core/Concurrency/PromiseKit.h"

#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>
#include <type_traits>

// A thread of its own, at low priority, for one long job its starter may ask to stop (the
// start-up maintenance, a backup). It is a QThread so that the job sees the request where
// it checks QThread::currentThread()->isInterruptionRequested(); the thread object goes
// away once the job has ended. Start jobs from a thread with an event loop (the main
// thread).
class DedicatedThread {
public:
    // Asks the job's thread to stop; does nothing once it has ended. Call it on the thread
    // that started the job.
    using StopRequest = std::function<void()>;

    template <typename Result>
    struct Started {
        QFuture<Result> future;
        StopRequest requestStop;
    };

    // Runs `work` on a new thread; the future carries its value or its exception.
    template <typename Work>
    static auto run(Work work) -> Started<std::invoke_result_t<Work &>>
    {
        using Result = std::invoke_result_t<Work &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        StopRequest requestStop = start([promise, work = std::move(work)]() mutable { PromiseKit::fulfil(*promise, work); });
        return {future, std::move(requestStop)};
    }

    // Whether waitForAll() waits for a job: a watch over the teardown itself (the quit's
    // deadline) must not be waited for by that teardown.
    enum class Teardown { waitsForJob, leavesJob };

    // Runs `job` on a new thread. The job must not throw.
    static StopRequest start(std::function<void()> job, Teardown teardown = Teardown::waitsForJob);
    // Blocks until every job started here to be waited for has ended. Whoever owns the
    // services those jobs use calls it (after asking them to stop) before the services go away.
    static void waitForAll();
};
