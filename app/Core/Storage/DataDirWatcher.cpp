/*
 * Runs an ExternalWriteMonitor on a private thread and passes start, stop and destruction on to
 * it. The constructor builds the worker, moves it to the thread and starts the event loop; start()
 * and stop() only post calls, which run there in the order posted. The static path helpers need no
 * watcher: they decide from a path alone whether it names a memo from an outside writer.
 */
#include "Core/Storage/DataDirWatcher.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/ExternalWriteMonitor.h"
#include "Core/Storage/InotifyEventStream.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {
ExternalWriteMonitor::StreamOpener inotifyStreamOpener(const QString &rootPath, std::chrono::milliseconds latency)
{
    // Path and latency are captured by value because the opener is called after this function has
    // returned. A null result means that no stream could be opened.
    return [rootPath, latency](InotifyEventStream::Handler onBatch) -> std::unique_ptr<QObject> {
        auto stream = std::make_unique<InotifyEventStream>(rootPath, latency, std::move(onBatch));
        if (!stream->open())
            return nullptr;
        return stream;
    };
}
} // namespace

// Lives on the watcher's thread, so that the stream, its timers and the monitor's timers
// are created, used and destroyed there.
class DataDirWatcher::Worker : public QObject {
public:
    Worker(const QString &rootPath, Callback onExternalWrite, Timing timing)
        : monitor(rootPath, timing, inotifyStreamOpener(rootPath, timing.latency),
                  TimerKit::callingThreadScheduler(), std::move(onExternalWrite))
    {
    }

    ExternalWriteMonitor monitor;
};

DataDirWatcher::Callback DataDirWatcher::postExternalMemoWritten()
{
    return [] { NotificationCenter::shared().post(NotificationNames::externalMemoWritten); };
}

DataDirWatcher::DataDirWatcher(const DiskPaths &paths, Callback onExternalWrite)
    : DataDirWatcher(paths, std::move(onExternalWrite), Timing())
{
}

// m_worker is built from m_rootPath, so m_rootPath must stay declared before it.
DataDirWatcher::DataDirWatcher(const DiskPaths &paths, Callback onExternalWrite, Timing timing)
    : m_rootPath(canonical(paths.rootPath())),
      m_worker(new Worker(m_rootPath, std::move(onExternalWrite), timing))
{
    m_thread.setObjectName(QStringLiteral("com.corvane.zavelo.datadirwatcher"));
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
}

// The blocking call waits for the watcher's thread, so destroying the watcher from
// onExternalWrite, which runs on that thread, would deadlock. The event loop has to be running to
// execute the deletion, hence quit() only afterwards.
DataDirWatcher::~DataDirWatcher()
{
    // The worker dies on its own thread, taking its stream and timers with it.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void DataDirWatcher::start()
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->monitor.start(); }, Qt::QueuedConnection);
}

void DataDirWatcher::stop()
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->monitor.stop(); }, Qt::QueuedConnection);
}

QString DataDirWatcher::canonical(const QString &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return path;
    return QFile::decodeName(resolved);
}

bool DataDirWatcher::isWatchedMemoPath(const QString &path, const QString &rootPath)
{
    static const QString memoSuffix = QStringLiteral(".md");
    if (!path.endsWith(memoSuffix))
        return false;
    // A file already gone cannot be resolved and is judged by its path as given. `rootPath` has to
    // be canonical already, or paths under a linked root would not match it.
    const QString resolved = canonical(path);
    if (!resolved.startsWith(rootPath))
        return false;
    const QString name = resolved.mid(resolved.lastIndexOf(QLatin1Char('/')) + 1);
    const std::optional<int> number = DiskPaths::memoNumber(name);
    return number && *number >= firstWatchedNumber && *number <= lastWatchedNumber;
}
