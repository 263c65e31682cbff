/*
 * Holds the parts of the newest-run rule that do not depend on the result's type.
 */
#include "Core/Concurrency/NewestBackgroundRun.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"

NewestBackgroundRun::NewestBackgroundRun(QObject *context, WorkExecutor &executor)
    : m_context(context), m_executor(executor)
{
}

void NewestBackgroundRun::drop()
{
    // Makes the number of a run under way outdated: run 3 finds 4 and skips its answer.
    ++m_started;
    m_waiting = false;
}

void NewestBackgroundRun::logFailure(std::exception_ptr error)
{
    qCCritical(Logger::app).noquote() << QStringLiteral("Background work failed: %1")
                                             .arg(Logger::privateValue(ZaveloError::describe(error)));
}
