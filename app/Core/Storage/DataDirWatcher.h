#pragma once

#include <QString>
#include <QThread>
#include <chrono>
#include <functional>

class DiskPaths;

// Notices memo files that writers outside the application put into the data root (they
// number their memos 901 to 999) and says so once per burst. One recursive event stream
// watches the whole root on a private thread; 0.8 s after the first batch that touches a
// watched memo file, onExternalWrite runs (batches meanwhile add nothing). When the
// stream cannot be set up (no such folder, no inotify instance left) it is tried again
// every 30 s. Events that happen while no stream runs are never reported.
class DataDirWatcher {
public:
    struct Timing {
        std::chrono::milliseconds latency{1000};       // the stream gathers events this long into one batch
        std::chrono::milliseconds fireDelay{800};      // from the first relevant batch to the call
        std::chrono::milliseconds retryInterval{30000}; // between attempts to set the stream up
    };
    using Callback = std::function<void()>;

    // The memo numbers that writers outside the application use.
    static constexpr qint64 firstWatchedNumber = 901;
    static constexpr qint64 lastWatchedNumber = 999;

    // Posts externalMemoWritten on the main thread.
    static Callback postExternalMemoWritten();

    // Starts nothing. `onExternalWrite` runs on the watcher's own thread.
    explicit DataDirWatcher(const DiskPaths &paths, Callback onExternalWrite = postExternalMemoWritten());
    DataDirWatcher(const DiskPaths &paths, Callback onExternalWrite, Timing timing);
    // Tears the stream down and cancels what is pending; nothing runs afterwards.
    ~DataDirWatcher();
    DataDirWatcher(const DataDirWatcher &) = delete;
    DataDirWatcher &operator=(const DataDirWatcher &) = delete;

    // Both return at once; the work happens on the watcher's thread. start() while running
    // does nothing; while waiting for a retry it tries at once. stop() drops the stream, a
    // pending call and a pending retry.
    void start();
    void stop();

    // The root made canonical at construction.
    const QString &rootPath() const { return m_rootPath; }

    // A ".md" path whose canonical form lies under `rootPath` (a plain text prefix) and
    // whose name without ".md" is a decimal integer, optionally signed, from 901 to 999.
    static bool isWatchedMemoPath(const QString &path, const QString &rootPath);
    // The path with links, "." and ".." resolved, or unchanged when that fails.
    static QString canonical(const QString &path);

private:
    class Worker;

    const QString m_rootPath;
    QThread m_thread;
    Worker *m_worker = nullptr;
};
