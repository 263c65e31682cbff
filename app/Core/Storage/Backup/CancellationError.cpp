#include "Core/Storage/Backup/CancellationError.h"

#include <QThread>

CancellationError::CancellationError() : ZaveloError(QStringLiteral("操作已取消")) {}

void CancellationError::throwIfRequested()
{
    if (QThread::currentThread()->isInterruptionRequested())
        throw CancellationError();
}
