#include "Core/Concurrency/ThreadPoolExecutor.h"

#include "Core/Concurrency/WorkerPool.h"

ThreadPoolExecutor::ThreadPoolExecutor(WorkerPool *pool)
    : m_pool(pool ? pool : &WorkerPool::shared())
{
}

void ThreadPoolExecutor::post(Job job)
{
    m_pool->post(std::move(job));
}
