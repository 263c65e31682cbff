#include "Core/Storage/Backup/CancellationError.h"

#include "Core/Concurrency/ProcessStop.h"

#include <QThread>
#include <vector>

namespace {
thread_local CancellationError::Scope *innermostScope = nullptr;
} // namespace

CancellationError::CancellationError() : ZaveloError(QStringLiteral("操作已取消")) {}

bool CancellationError::isRequested()
{
    if (ProcessStop::isRequested() || QThread::currentThread()->isInterruptionRequested())
        return true;
    for (const Scope *scope = innermostScope; scope; scope = scope->m_outer) {
        if (scope->m_request())
            return true;
    }
    return false;
}

void CancellationError::throwIfRequested()
{
    if (isRequested())
        throw CancellationError();
}

CancellationError::StopRequest CancellationError::currentRequest()
{
    std::vector<StopRequest> scoped;
    for (const Scope *scope = innermostScope; scope; scope = scope->m_outer)
        scoped.push_back(scope->m_request);
    // The thread waits for the work it hands on, so it outlives every use of the answer.
    const QThread *thread = QThread::currentThread();
    return [thread, scoped = std::move(scoped)] {
        // A quit stops the work done on the thread's behalf as it stops the thread's own: a
        // backup's snapshot on the write queue would otherwise hold the quit's wait for it.
        if (ProcessStop::isRequested() || thread->isInterruptionRequested())
            return true;
        for (const StopRequest &request : scoped) {
            if (request())
                return true;
        }
        return false;
    };
}

CancellationError::Scope::Scope(StopRequest request) : m_request(std::move(request)), m_outer(innermostScope)
{
    innermostScope = this;
}

CancellationError::Scope::~Scope()
{
    innermostScope = m_outer;
}

CancellationError::LoopCheck::LoopCheck() : m_request(currentRequest()) {}

bool CancellationError::LoopCheck::stops() const
{
    if (m_heard.load(std::memory_order_relaxed))
        return true;
    if (!m_request())
        return false;
    m_heard.store(true, std::memory_order_relaxed);
    return true;
}

void CancellationError::LoopCheck::throwIfCutShort() const
{
    if (m_heard.load(std::memory_order_relaxed))
        throw CancellationError();
}
