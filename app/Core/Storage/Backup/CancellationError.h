#pragma once

#include "Core/Extensions/ZaveloError.h"

class QThread;

// A long step stopped because it was asked to stop: its task asks by
// QThread::requestInterruption() on the thread that runs it, and quitting asks every long
// job at once (ProcessStop).
class CancellationError : public ZaveloError {
public:
    CancellationError();

    // Whether the calling thread, or the whole process, has been asked to stop.
    static bool isRequested();
    // Throws when the calling thread, or the whole process, has been asked to stop.
    static void throwIfRequested();
    // Throws when `thread`, or the whole process, has been asked to stop: for work done on
    // another thread (the write queue's) on behalf of a task that runs on `thread`.
    static void throwIfRequested(const QThread *thread);
};
