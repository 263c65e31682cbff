#pragma once

#include "Core/Extensions/ZaveloError.h"

class QThread;

// A long backup step stopped because its task was asked to stop. A task asks by
// QThread::requestInterruption() on the thread that runs it.
class CancellationError : public ZaveloError {
public:
    CancellationError();

    // Throws when the calling thread has been asked to stop.
    static void throwIfRequested();
    // Throws when `thread` has been asked to stop: for work done on another thread (the
    // write queue's) on behalf of a task that runs on `thread`.
    static void throwIfRequested(const QThread *thread);
};
