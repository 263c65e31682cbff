/*
 * Hands each job to a Qt thread pool, the global one when given null.
 */
#include "Editor/ViewModel/ThreadPoolExecutor.h"

#include <QThreadPool>

ThreadPoolExecutor::ThreadPoolExecutor(QThreadPool *pool)
    : m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

void ThreadPoolExecutor::post(Job job)
{
    m_pool->start(std::move(job));
}
