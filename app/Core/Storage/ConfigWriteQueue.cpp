/*
 * Runs configuration writes one after another on a serial queue and remembers, per path, the
 * content still to be written. write() records an entry and then submits the job; the job replaces
 * the file and drops the entry through ran(), while pending() answers from the same map under the
 * same mutex.
 */
#include "Core/Storage/ConfigWriteQueue.h"

#include "Core/Storage/ConfigFolder.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DiskPaths.h"
#include <QScopeGuard>

ConfigWriteQueue &ConfigWriteQueue::shared()
{
    // Destroyed at exit, once the writes still queued have run.
    static ConfigWriteQueue queue;
    return queue;
}

ConfigWriteQueue::ConfigWriteQueue() : m_queue(QStringLiteral("Zavelo.config")) {}

QFuture<void> ConfigWriteQueue::write(const QString &rootPath, const QString &path, QByteArray content)
{
    quint64 number = 0;
    {
        const std::lock_guard lock(m_mutex);
        number = ++m_lastNumber;
        m_pending.insert(path, Change{number, content});
    }
    return m_queue.submit([this, rootPath, path, content = std::move(content), number] {
        // Runs on a throw too, so a failed write does not leave its content pending.
        const auto done = qScopeGuard([&] { ran(path, number); });
        DataWriteCoordinator::shared(rootPath).writeBeside([&] {
            const ConfigFolder folder{DiskPaths(rootPath)};
            folder.make();
            folder.files().writeAtomically(path, content);
        });
    });
}

std::optional<QByteArray> ConfigWriteQueue::pending(const QString &path) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_pending.constFind(path);
    if (found == m_pending.constEnd())
        return std::nullopt;
    return found->content;
}

void ConfigWriteQueue::drain()
{
    m_queue.drain();
}

void ConfigWriteQueue::ran(const QString &path, quint64 number)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_pending.constFind(path);
    // With writes 1 and 2 queued for one path the map holds 2, so the end of 1 leaves the entry
    // alone.
    if (found != m_pending.constEnd() && found->number == number)
        m_pending.erase(found);
}
