#include "support/LogCapture.h"

#include <QMutexLocker>

LogCapture::LogCapture()
{
    SystemLogHandler::install();
    m_previous = SystemLogHandler::setListener([this](QtMsgType type, const QString &category, const QString &message) {
        QMutexLocker locker(&m_mutex);
        m_entries.append({type, category + QLatin1String(": ") + message});
    });
}

LogCapture::~LogCapture()
{
    SystemLogHandler::setListener(m_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&m_mutex);
    QStringList result;
    for (const Entry &entry : m_entries)
        result.append(entry.line);
    return result;
}

QStringList LogCapture::lines(QtMsgType type) const
{
    QMutexLocker locker(&m_mutex);
    QStringList result;
    for (const Entry &entry : m_entries)
        if (entry.type == type)
            result.append(entry.line);
    return result;
}

bool LogCapture::contains(const QString &fragment) const
{
    const QStringList all = lines();
    for (const QString &line : all)
        if (line.contains(fragment))
            return true;
    return false;
}
