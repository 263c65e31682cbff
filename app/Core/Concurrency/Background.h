#pragma once

#include "Core/Concurrency/PromiseKit.h"
#include "Core/Concurrency/WorkExecutor.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <type_traits>

// The one way to start background work: run() hands `work` to an executor (the process's
// worker pool unless given) and returns at once. The future carries the work's value, or
// the exception it threw. Consume it on the main thread with
// `future.then(context, continuation)` (or runThen()): the continuation runs on
// `context`'s thread and is dropped when `context` is gone. `work` must be copyable.
namespace Background {

// The executor over the process's worker pool.
WorkExecutor &sharedExecutor();
// Blocks until every job handed to the process's worker pool has ended, those started
// meanwhile too. Whoever owns the services that work uses calls it before they go away;
// never from such a job.
void waitForDone();

template <typename Work>
auto run(WorkExecutor &executor, Work work) -> QFuture<std::invoke_result_t<Work &>>
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    executor.post([promise, work = std::move(work)]() mutable { PromiseKit::fulfil(*promise, work); });
    return future;
}

template <typename Work>
auto run(Work work) -> QFuture<std::invoke_result_t<Work &>>
{
    return run(sharedExecutor(), std::move(work));
}

namespace Detail {
// Posts `work` to `executor` once `attach` has been handed the work's future, and answers
// what `attach` answers.
template <typename Work, typename Attach>
auto postAfterAttaching(WorkExecutor &executor, Work work, Attach attach)
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    auto attached = attach(promise->future());
    promise->start();
    executor.post([promise, work = std::move(work)]() mutable { PromiseKit::fulfil(*promise, work); });
    return attached;
}
} // namespace Detail

// run(executor, work).then(context, continuation), but with the continuation attached
// before the work starts. then() on a future that has already finished calls a
// continuation for the calling thread's object at once; attached first, the continuation
// always arrives through `context`'s event queue, never inside the caller.
template <typename Work, typename Continuation>
auto runThen(WorkExecutor &executor, QObject *context, Work work, Continuation continuation)
{
    return Detail::postAfterAttaching(executor, std::move(work), [&](auto future) {
        return future.then(context, std::move(continuation));
    });
}

// runThen(), answering the work's own future rather than the continuation's: it ends with
// the work, whether or not `context` is still there to hear of it.
template <typename Work, typename Continuation>
auto runThenAnsweringWork(WorkExecutor &executor, QObject *context, Work work, Continuation continuation)
    -> QFuture<std::invoke_result_t<Work &>>
{
    return Detail::postAfterAttaching(executor, std::move(work), [&](auto future) {
        future.then(context, std::move(continuation));
        return future;
    });
}

template <typename Work, typename Continuation>
auto runThen(QObject *context, Work work, Continuation continuation)
{
    return runThen(sharedExecutor(), context, std::move(work), std::move(continuation));
}

// future.then(context, continuation) for a future started elsewhere, which may already have
// finished: the continuation still arrives through `context`'s event queue, never inside
// the caller, and is dropped when `context` is gone. One hop, posted as the future ends, so
// futures that end in turn are delivered in turn, whether or not they had ended when
// attached.
template <typename Result, typename Continuation>
void thenLater(QFuture<Result> future, QObject *context, Continuation continuation)
{
    future.then(QtFuture::Launch::Sync,
                [context = QPointer<QObject>(context), continuation = std::move(continuation)](QFuture<Result> done) mutable {
                    if (!context)
                        return;
                    QMetaObject::invokeMethod(
                        context, [continuation = std::move(continuation), done]() mutable { continuation(done); },
                        Qt::QueuedConnection);
                });
}

} // namespace Background
