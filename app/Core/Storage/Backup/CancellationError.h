#pragma once

#include "Core/Extensions/ZaveloError.h"

// A long backup step stopped because its task was asked to stop. A task asks by
// QThread::requestInterruption() on the thread that runs it.
class CancellationError : public ZaveloError {
public:
    CancellationError();

    // Throws when the calling thread has been asked to stop.
    static void throwIfRequested();
};
