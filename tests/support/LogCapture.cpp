/*
 * Routes Qt messages into a stack of captures linked through m_previous, with `newest` on top.
 * Construction pushes, destruction pops, and the handler appends to the top capture from whichever
 * thread logs. newestMutex guards the stack and m_mutex one capture's entries; the handler takes
 * them in that order.
 */
#include "support/LogCapture.h"

#include <QMutexLocker>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
QMutex newestMutex;
LogCapture *newest = nullptr;
} // namespace

LogCapture::LogCapture()
{
    installHandler();
    QMutexLocker locker(&newestMutex);
    m_previous = std::exchange(newest, this);
}

LogCapture::~LogCapture()
{
    QMutexLocker locker(&newestMutex);
    // Relies on captures ending in reverse order of construction, as nested scopes do.
    newest = m_previous;
}

void LogCapture::installHandler()
{
    qInstallMessageHandler(&LogCapture::handle);
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    {
        // Held during append too, so the capture cannot finish its destructor while a line is
        // being stored.
        QMutexLocker locker(&newestMutex);
        if (newest)
            newest->append(type, category + QLatin1String(": ") + message);
    }
    if (type == QtFatalMsg) {
        // The reason of a crashing test must not vanish with the process.
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(category), qUtf8Printable(message));
        std::abort();
    }
}

void LogCapture::append(QtMsgType type, const QString &line)
{
    QMutexLocker locker(&m_mutex);
    m_entries.append({type, line});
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
    // lines() takes m_mutex itself, so it is not locked here. The category counts too: "net"
    // matches "net: down".
    const QStringList all = lines();
    for (const QString &line : all)
        if (line.contains(fragment))
            return true;
    return false;
}
