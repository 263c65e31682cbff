#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <atomic>
#include <functional>

// A long step stopped because it was asked to stop: its task asks by
// QThread::requestInterruption() on the thread that runs it, a Scope puts a stop request in
// force on that thread (a manager asked to stop all of its work, say), and quitting asks
// every long job at once (ProcessStop).
class CancellationError : public ZaveloError {
public:
    // Answers whether a stop has been asked; callable from any thread.
    using StopRequest = std::function<bool()>;

    CancellationError();

    // Whether a stop has been asked of the work on the calling thread, or of the whole process.
    static bool isRequested();
    // Throws when a stop has been asked of the work on the calling thread, or of the whole process.
    static void throwIfRequested();

    // What asks the calling thread's work to stop, for work done on its behalf on another
    // thread (the write queue's, the worker pool's) while this thread waits for it: open a
    // Scope with it there. The whole process's stop answers it too.
    static StopRequest currentRequest();

    // While it lives, the work of the thread that opened it also stops when `request`
    // answers true. Scopes nest; close them on the thread that opened them.
    class Scope {
    public:
        explicit Scope(StopRequest request);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        friend class CancellationError;
        StopRequest m_request;
        Scope *m_outer;
    };

    // The check of a loop whose items the worker pool runs while the thread that made the
    // check waits (a load or scan of every day folder): each item asks, on whichever thread
    // runs it, whether that thread's work is to stop (currentRequest()), a quit included.
    // Once one item has heard the stop, every later one hears it too, and the loop knows
    // that what it gathered is cut short.
    class LoopCheck {
    public:
        LoopCheck();

        // Whether the asking item is to be left undone.
        bool stops() const;
        // After the loop: throws when an item was left undone.
        void throwIfCutShort() const;

    private:
        StopRequest m_request;
        mutable std::atomic<bool> m_heard{false};
    };
};
