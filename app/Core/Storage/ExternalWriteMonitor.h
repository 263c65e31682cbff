#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/DataDirWatcher.h"
#include "Core/Storage/InotifyEventStream.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// What the data directory watcher decides, apart from its thread and its real stream and
// timers: which batch is relevant, one call `fireDelay` after the first relevant batch of
// a burst, a failed set-up tried again every `retryInterval`, stop dropping the stream and
// everything pending. Used on one thread only: the one that runs the scheduler's actions.
class ExternalWriteMonitor {
public:
    // Sets up a stream that hands its batches to the handler for as long as the returned
    // object lives; null when the stream cannot be set up.
    using StreamOpener = std::function<std::unique_ptr<QObject>(InotifyEventStream::Handler onBatch)>;

    // Starts nothing. Of `timing` only the fire delay and the retry interval are used
    // here; the stream's latency is the opener's business.
    ExternalWriteMonitor(QString rootPath, DataDirWatcher::Timing timing, StreamOpener openStream,
                         TimerKit::Scheduler schedule, DataDirWatcher::Callback onExternalWrite);
    // Drops the stream and cancels what is pending.
    ~ExternalWriteMonitor();
    ExternalWriteMonitor(const ExternalWriteMonitor &) = delete;
    ExternalWriteMonitor &operator=(const ExternalWriteMonitor &) = delete;

    // Does nothing while a stream runs; otherwise sets one up at once (a pending retry is
    // dropped) and, when that fails, tries again `retryInterval` later.
    void start();
    // Drops the stream, the pending call and the pending retry.
    void stop();

    bool isRunning() const { return bool(m_stream); }

    // A batch counts when the kernel dropped events (a memo file may be among them) or
    // when one of its paths is a watched memo file under `rootPath`.
    static bool isRelevant(const InotifyEventStream::Batch &batch, const QString &rootPath);

private:
    void handleBatch(const InotifyEventStream::Batch &batch);
    static void cancel(TimerKit::CancelAction &pending);
    QObject *timerContext();

    const QString m_rootPath;
    const DataDirWatcher::Timing m_timing;
    const StreamOpener m_openStream;
    const TimerKit::Scheduler m_schedule;
    const DataDirWatcher::Callback m_onExternalWrite;
    std::unique_ptr<QObject> m_stream;
    TimerKit::CancelAction m_cancelCall;
    TimerKit::CancelAction m_cancelRetry;
    // Owns the pending timers, so they go with the monitor; made on first use, on the thread
    // that runs them (the monitor is built on another one and moved with its owner).
    std::unique_ptr<QObject> m_timerContext;
};
