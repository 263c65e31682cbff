#include "Core/Extensions/SystemLogHandler.h"

#include "Core/Extensions/SystemLogSocket.h"

#include <QString>
#include <cstdlib>

namespace {
// Never torn down: a message may come from any thread until the process has ended.
SystemLogSocket &systemLog()
{
    static SystemLogSocket *const log = new SystemLogSocket();
    return *log;
}
} // namespace

void SystemLogHandler::install()
{
    systemLog();
    qInstallMessageHandler(&SystemLogHandler::handle);
}

void SystemLogHandler::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    systemLog().write(type, QLatin1Char('[') + category + QLatin1String("] ") + message);
    if (type == QtFatalMsg)
        abort();
}
