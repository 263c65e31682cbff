#pragma once

#include "Core/Concurrency/WorkExecutor.h"

class WorkerPool;

// Runs each job on a worker of a pool (the process's own unless given).
class ThreadPoolExecutor : public WorkExecutor {
public:
    explicit ThreadPoolExecutor(WorkerPool *pool = nullptr);

    void post(Job job) override;

private:
    WorkerPool *m_pool;
};
