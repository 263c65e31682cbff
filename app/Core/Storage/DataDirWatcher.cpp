#include "Core/Storage/DataDirWatcher.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/InotifyEventStream.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {
constexpr qint64 firstWatchedNumber = 901;
constexpr qint64 lastWatchedNumber = 999;
} // namespace

// Everything of the watcher that lives on its thread: the stream, the pending call and
// the pending retry are touched only there.
class DataDirWatcher::Worker : public QObject {
public:
    Worker(QString rootPath, Callback onExternalWrite, Timing timing)
        : m_rootPath(std::move(rootPath)), m_onExternalWrite(std::move(onExternalWrite)), m_timing(timing),
          m_fireTimer(this), m_retryTimer(this)
    {
        m_fireTimer.setSingleShot(true);
        m_fireTimer.setTimerType(Qt::PreciseTimer);
        m_fireTimer.setInterval(m_timing.fireDelay);
        connect(&m_fireTimer, &QTimer::timeout, this, [this] { m_onExternalWrite(); });

        m_retryTimer.setSingleShot(true);
        m_retryTimer.setTimerType(Qt::PreciseTimer);
        m_retryTimer.setInterval(m_timing.retryInterval);
        connect(&m_retryTimer, &QTimer::timeout, this, [this] { startStream(); });
    }

    void startStream()
    {
        if (m_started)
            return;
        m_retryTimer.stop();
        auto stream = std::make_unique<InotifyEventStream>(
            m_rootPath, m_timing.latency, [this](const InotifyEventStream::Batch &batch) { enqueue(batch); });
        if (!stream->open()) {
            m_retryTimer.start();
            return;
        }
        m_stream = std::move(stream);
        m_started = true;
        qCInfo(Logger::app).noquote()
            << QStringLiteral("数据目录监听已启动：外部写入 901-%1 段将实时刷新").arg(lastWatchedNumber);
    }

    void teardownStream()
    {
        m_stream.reset();
        m_started = false;
        m_fireTimer.stop();
        // A restore stops the watcher; a retry must not bring it back behind its back.
        m_retryTimer.stop();
    }

private:
    void enqueue(const InotifyEventStream::Batch &batch)
    {
        // Dropped events may have hidden a memo file, so an overflow counts as one.
        const bool relevant = batch.overflowed
            || std::any_of(batch.paths.cbegin(), batch.paths.cend(),
                           [this](const QString &path) { return isWatchedMemoPath(path, m_rootPath); });
        if (!relevant || m_fireTimer.isActive())
            return;
        m_fireTimer.start();
    }

    const QString m_rootPath;
    const Callback m_onExternalWrite;
    const Timing m_timing;
    std::unique_ptr<InotifyEventStream> m_stream;
    QTimer m_fireTimer;
    QTimer m_retryTimer;
    bool m_started = false;
};

DataDirWatcher::Callback DataDirWatcher::postExternalMemoWritten()
{
    return [] { NotificationCenter::shared().post(NotificationNames::externalMemoWritten); };
}

DataDirWatcher::DataDirWatcher(const DiskPaths &paths, Callback onExternalWrite)
    : DataDirWatcher(paths, std::move(onExternalWrite), Timing())
{
}

DataDirWatcher::DataDirWatcher(const DiskPaths &paths, Callback onExternalWrite, Timing timing)
    : m_rootPath(canonical(paths.rootPath())),
      m_worker(new Worker(m_rootPath, std::move(onExternalWrite), timing))
{
    m_thread.setObjectName(QStringLiteral("com.corvane.zavelo.datadirwatcher"));
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
}

DataDirWatcher::~DataDirWatcher()
{
    // The worker dies on its own thread, taking its stream and timers with it.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void DataDirWatcher::start()
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->startStream(); }, Qt::QueuedConnection);
}

void DataDirWatcher::stop()
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->teardownStream(); }, Qt::QueuedConnection);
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
    const QString resolved = canonical(path);
    if (!resolved.startsWith(rootPath))
        return false;
    const QString name = resolved.mid(resolved.lastIndexOf(QLatin1Char('/')) + 1);
    const QString stem = name.chopped(std::min<qsizetype>(memoSuffix.size(), name.size()));
    const std::optional<qint64> number = TextKit::decimalInteger(stem);
    return number && *number >= firstWatchedNumber && *number <= lastWatchedNumber;
}
