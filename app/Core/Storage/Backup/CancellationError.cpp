#include "Core/Storage/Backup/CancellationError.h"

#include "Core/Concurrency/ProcessStop.h"

#include <QThread>

CancellationError::CancellationError() : ZaveloError(QStringLiteral("操作已取消")) {}

bool CancellationError::isRequested()
{
    return ProcessStop::isRequested() || QThread::currentThread()->isInterruptionRequested();
}

void CancellationError::throwIfRequested()
{
    throwIfRequested(QThread::currentThread());
}

void CancellationError::throwIfRequested(const QThread *thread)
{
    if (ProcessStop::isRequested() || thread->isInterruptionRequested())
        throw CancellationError();
}
