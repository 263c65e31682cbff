#pragma once

#include "Core/Concurrency/ProcessStop.h"

// Takes back the process's stop request when it goes: for a test that quits, or asks every
// long job to stop, in a suite whose later tests must run on as usual.
class ProcessStopGuard {
public:
    ProcessStopGuard() = default;
    ~ProcessStopGuard() { ProcessStop::shared().withdraw(); }
    ProcessStopGuard(const ProcessStopGuard &) = delete;
    ProcessStopGuard &operator=(const ProcessStopGuard &) = delete;
};
