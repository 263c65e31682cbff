#pragma once

#include "Editor/ViewModel/WorkExecutor.h"

class QThreadPool;

// Runs each job on a thread of a Qt thread pool (the process-wide one unless given).
class ThreadPoolExecutor : public WorkExecutor {
public:
    explicit ThreadPoolExecutor(QThreadPool *pool = nullptr);

    void post(Job job) override;

private:
    QThreadPool *m_pool;
};
