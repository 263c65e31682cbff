#pragma once

#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/SerialQueue.h"
#include "Shell/SecretStore.h"

#include <QFuture>
#include <chrono>
#include <memory>
#include <type_traits>

// The calls of a secret store, away from the main thread: a Secret Service may take its
// time or never answer (its unlock or "create keyring" prompt waits for the user, its daemon
// hangs), and neither the window nor a quit may wait for it. Calls run one at a time, in the
// order made, on a thread of the queue's own; each comes back as a future, to be taken on
// the main thread with then(context, …).
class SecretQueue {
public:
    // `store` must outlive the queue.
    explicit SecretQueue(SecretStore &store);
    // Waits for the calls queued: after finishForQuit() failed, leak the queue instead.
    ~SecretQueue() = default;
    SecretQueue(const SecretQueue &) = delete;
    SecretQueue &operator=(const SecretQueue &) = delete;

    // Queues `work(store)`; the future carries its value or its exception.
    template <typename Work>
    auto run(Work work) -> QFuture<std::invoke_result_t<Work &, SecretStore &>>
    {
        return m_queue.submit([&store = m_store, work = std::move(work)]() mutable { return work(store); });
    }

    // run(work).then(context, continuation), but with the continuation attached before the
    // call is queued, so it always arrives through `context`'s event queue: a call that
    // answers at once never comes back inside the caller.
    template <typename Work, typename Continuation>
    void runThen(QObject *context, Work work, Continuation continuation)
    {
        Background::runThen(
            m_queue, context, [&store = m_store, work = std::move(work)]() mutable { return work(store); },
            std::move(continuation));
    }

    // For quitting: lets the calls queued so far run for up to `grace`, then has the store
    // abandon the rest and waits up to `abandonWait` for them to give up. True when every
    // call has ended; false when one still hangs, which its thread may then go on doing:
    // whoever owns the queue and the store must leave both to the process's exit.
    bool finishForQuit(std::chrono::milliseconds grace, std::chrono::milliseconds abandonWait);

private:
    // True once every call queued before it has run, or false after `timeout`.
    bool waitForQueued(std::chrono::milliseconds timeout);

    SecretStore &m_store;
    SerialQueue m_queue;
};
