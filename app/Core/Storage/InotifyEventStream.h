#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>

class QSocketNotifier;

// A recursive event stream on one folder over inotify: every folder under the root is
// watched, folders created or moved in later included, and the paths touched are handed
// over in batches, one batch `latency` after the first event that opened it. Symbolic
// links are not followed. Lives on one thread with an event loop and is used only there.
class InotifyEventStream : public QObject {
public:
    struct Batch {
        QStringList paths; // in the order the events came, repeats included
        bool overflowed = false; // the kernel dropped events: anything may have changed
    };
    using Handler = std::function<void(const Batch &)>;

    InotifyEventStream(QString rootPath, std::chrono::milliseconds latency, Handler handler,
                       QObject *parent = nullptr);
    ~InotifyEventStream() override;

    // Creates the inotify instance and watches the root and every folder below it.
    // False when the instance or the root's watch cannot be made; nothing stays open then.
    bool open();
    bool isOpen() const { return m_fd >= 0; }

    // Takes raw inotify records exactly as read from the descriptor.
    void consume(QByteArrayView records);

    // Folders currently watched (for diagnostics and tests).
    QStringList watchedFolders() const;

private:
    void close();
    void readAvailable();
    // Watches `dir` and every folder below it. With `reportEntries`, everything found
    // inside is reported as touched: it appeared before its folder was watched.
    // False when `dir` itself could not be watched.
    bool watchTree(const QString &dir, bool reportEntries);
    void unwatchTree(const QString &dir);
    void note(const QString &path);
    void markOverflow();
    void flush();

    const QString m_rootPath;
    const Handler m_handler;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_latencyTimer;
    QHash<int, QString> m_folders; // watch descriptor -> folder path
    Batch m_pending;
};
