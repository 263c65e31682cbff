#pragma once

#include "Core/Concurrency/SerialQueue.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

// The one line in which configuration files are written, process-wide, in the order the
// saves were made. A save returns at once: the window shows the value in hand while the file
// follows. Each write runs beside the data root's write queue (DataWriteCoordinator::
// writeBeside), so it never waits behind a backup, an import or a trash being emptied, and
// quitting can wait for what is queued without hanging. Until a write has run, the content
// it will write is kept here, so that a load made meanwhile reads the newest settings.
// Any thread.
class ConfigWriteQueue {
public:
    static ConfigWriteQueue &shared();

    ConfigWriteQueue();
    ConfigWriteQueue(const ConfigWriteQueue &) = delete;
    ConfigWriteQueue &operator=(const ConfigWriteQueue &) = delete;

    // Queues writing `content` to `path`, a file of the configuration folder of the root
    // `rootPath` (ConfigFolder: written even where the user linked the folder elsewhere;
    // made when missing), atomically, beside the root's write queue. The future finishes once the file is written,
    // or carries why it was not (the maintenance error while writes are frozen, FileError):
    // the previous file is then left as it was.
    QFuture<void> write(const QString &rootPath, const QString &path, QByteArray content);
    // What `path` will hold once the writes queued for it have run, while one is queued.
    std::optional<QByteArray> pending(const QString &path) const;
    // Blocks until every write queued before the call has run.
    void drain();

private:
    struct Change {
        quint64 number = 0;
        QByteArray content;
    };
    void ran(const QString &path, quint64 number);

    mutable std::mutex m_mutex;
    QHash<QString, Change> m_pending;
    quint64 m_lastNumber = 0;
    // Last: its thread, which may still run jobs touching the members above, ends first.
    SerialQueue m_queue;
};
