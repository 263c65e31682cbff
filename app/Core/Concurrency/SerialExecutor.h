#pragma once

#include "Core/Concurrency/WorkExecutor.h"

// An executor that runs its jobs one at a time, in the order they were posted.
class SerialExecutor : public WorkExecutor {
public:
    // Blocks the caller until every job posted before the call has run.
    virtual void drain() = 0;
};
