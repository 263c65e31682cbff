#pragma once

#include "Core/Extensions/SystemLogHandler.h"

#include <QMutex>
#include <QString>
#include <QStringList>

// Collects the log lines written while it lives ("category: message"), for assertions.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &fragment) const;
    // Lines of one level (QtInfoMsg, QtCriticalMsg, ...).
    QStringList lines(QtMsgType type) const;

private:
    struct Entry {
        QtMsgType type;
        QString line;
    };
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
    SystemLogHandler::Listener m_previous;
};
