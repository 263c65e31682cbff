#include "Core/Extensions/SystemLogHandler.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <syslog.h>

namespace {
QMutex listenerMutex;
SystemLogHandler::Listener &listenerSlot()
{
    static SystemLogHandler::Listener listener;
    return listener;
}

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

SystemLogHandler::Listener SystemLogHandler::setListener(Listener listener)
{
    QMutexLocker locker(&listenerMutex);
    std::swap(listenerSlot(), listener);
    return listener;
}

void SystemLogHandler::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    const QByteArray line = (QLatin1Char('[') + category + QLatin1String("] ") + message).toUtf8();
    syslog(syslogPriority(type), "%s", line.constData());
    {
        QMutexLocker locker(&listenerMutex);
        if (listenerSlot())
            listenerSlot()(type, category, message);
    }
    if (type == QtFatalMsg)
        abort();
}
