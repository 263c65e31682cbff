#include "Core/Extensions/SystemLogHandler.h"

#include <QString>
#include <cstdlib>
#include <syslog.h>

namespace {
int syslogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LOG_DEBUG;
    case QtInfoMsg: return LOG_INFO;
    case QtWarningMsg: return LOG_WARNING;
    case QtCriticalMsg: return LOG_ERR;
    case QtFatalMsg: return LOG_CRIT;
    }
    return LOG_INFO;
}
} // namespace

void SystemLogHandler::install()
{
    static bool opened = false;
    if (!opened) {
        openlog("Zavelo", LOG_PID, LOG_USER);
        opened = true;
    }
    qInstallMessageHandler(&SystemLogHandler::handle);
}

void SystemLogHandler::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    const QByteArray line = (QLatin1Char('[') + category + QLatin1String("] ") + message).toUtf8();
    syslog(syslogPriority(type), "%s", line.constData());
    if (type == QtFatalMsg)
        abort();
}
