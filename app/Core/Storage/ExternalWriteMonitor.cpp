/*
 * Turns bursts of file events into single delayed calls. The stream hands its batches to
 * handleBatch(), which schedules the callback for the first relevant one; the kept cancel handle
 * then marks the burst as covered until the timer fires. A failed set-up is retried through a
 * second handle of the same sort. An empty handle means that nothing is pending, so each timer
 * action clears its own handle before doing its work.
 */
#include "Core/Storage/ExternalWriteMonitor.h"

#include "Core/Extensions/Logger.h"

#include <algorithm>
#include <utility>

ExternalWriteMonitor::ExternalWriteMonitor(QString rootPath, DataDirWatcher::Timing timing, StreamOpener openStream,
                                           TimerKit::Scheduler schedule, DataDirWatcher::Callback onExternalWrite)
    : m_rootPath(std::move(rootPath)), m_timing(timing), m_openStream(std::move(openStream)),
      m_schedule(std::move(schedule)), m_onExternalWrite(std::move(onExternalWrite))
{
}

ExternalWriteMonitor::~ExternalWriteMonitor()
{
    stop();
}

void ExternalWriteMonitor::start()
{
    if (isRunning())
        return;
    cancel(m_cancelRetry);
    m_stream = m_openStream([this](const InotifyEventStream::Batch &batch) { handleBatch(batch); });
    if (!m_stream) {
        m_cancelRetry = m_schedule(timerContext(), m_timing.retryInterval, [this] {
            // This timer has fired, so its handle goes first: start() would otherwise cancel the
            // action it is running in.
            m_cancelRetry = nullptr;
            start();
        });
        return;
    }
    qCInfo(Logger::app).noquote() << QStringLiteral("数据目录监听已启动：外部写入 901-%1 段将实时刷新")
                                         .arg(DataDirWatcher::lastWatchedNumber);
}

void ExternalWriteMonitor::stop()
{
    m_stream.reset();
    cancel(m_cancelCall);
    // A restore stops the watcher; a retry must not bring it back behind its back.
    cancel(m_cancelRetry);
}

bool ExternalWriteMonitor::isRelevant(const InotifyEventStream::Batch &batch, const QString &rootPath)
{
    return batch.overflowed || std::any_of(batch.paths.cbegin(), batch.paths.cend(), [&rootPath](const QString &path) {
               return DataDirWatcher::isWatchedMemoPath(path, rootPath);
           });
}

void ExternalWriteMonitor::handleBatch(const InotifyEventStream::Batch &batch)
{
    // A pending call covers this batch too.
    if (m_cancelCall || !isRelevant(batch, m_rootPath))
        return;
    m_cancelCall = m_schedule(timerContext(), m_timing.fireDelay, [this] {
        // Cleared before the callback runs, so that a relevant batch handled from here on
        // schedules a new call instead of counting as covered.
        m_cancelCall = nullptr;
        m_onExternalWrite();
    });
}

QObject *ExternalWriteMonitor::timerContext()
{
    if (!m_timerContext)
        m_timerContext = std::make_unique<QObject>();
    return m_timerContext.get();
}

void ExternalWriteMonitor::cancel(TimerKit::CancelAction &pending)
{
    // The handle is emptied before the action runs, so cancelling twice, or with nothing pending,
    // does nothing.
    if (const TimerKit::CancelAction cancelAction = std::exchange(pending, nullptr))
        cancelAction();
}
