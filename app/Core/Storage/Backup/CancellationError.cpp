#include "Core/Storage/Backup/CancellationError.h"

#include <QThread>

CancellationError::CancellationError() : ZaveloError(QStringLiteral("操作已取消")) {}

void CancellationError::throwIfRequested()
{
    throwIfRequested(QThread::currentThread());
}

void CancellationError::throwIfRequested(const QThread *thread)
{
    if (thread->isInterruptionRequested())
        throw CancellationError();
}
