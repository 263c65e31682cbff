#pragma once

#include <functional>

// Somewhere to run a job away from the calling thread. Code that starts background work
// takes its executor as this interface so that tests can hold jobs back and release them
// in any order.
class WorkExecutor {
public:
    using Job = std::function<void()>;

    virtual ~WorkExecutor() = default;

    // Queues `job` and returns at once. A job must not throw.
    virtual void post(Job job) = 0;
};
