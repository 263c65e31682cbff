/*
 * Hands draft jobs to one serial queue and waits for them, running a job directly when the caller
 * is already on a queue where waiting could deadlock.
 */
#include "Core/Storage/Drafts/DraftWriteQueue.h"

#include "Core/Storage/DataWriteCoordinator.h"

DraftWriteQueue &DraftWriteQueue::shared()
{
    static DraftWriteQueue queue;
    return queue;
}

DraftWriteQueue::DraftWriteQueue()
    : m_queue(QStringLiteral("Zavelo.drafts"))
{
}

void DraftWriteQueue::run(const QString &rootPath, const std::function<void()> &job)
{
    if (m_queue.isCurrent() || DataWriteCoordinator::shared(rootPath).isOnQueue()) {
        job();
        return;
    }
    m_queue.run(job);
}

void DraftWriteQueue::drain()
{
    m_queue.drain();
}
