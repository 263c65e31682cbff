#include "Voice/MediaFrameworkReadiness.h"

#include "Core/Concurrency/DedicatedThread.h"
#include "Core/Extensions/Logger.h"

#include <QElapsedTimer>
#include <QMediaFormat>
#include <QPromise>
#include <memory>
#include <optional>

namespace {

// The one readying of the process; only the main thread reads or sets it.
std::optional<QFuture<void>> &mediaFrameworkStart()
{
    static std::optional<QFuture<void>> start;
    return start;
}

} // namespace

void MediaFrameworkReadiness::begin()
{
    ready();
}

QFuture<void> MediaFrameworkReadiness::ready()
{
    std::optional<QFuture<void>> &start = mediaFrameworkStart();
    if (!start) {
        auto readied = std::make_shared<QPromise<void>>();
        readied->start();
        start = readied->future();
        DedicatedThread::start(
            [readied] {
                QElapsedTimer clock;
                clock.start();
                // The list of formats is the lightest public call that loads Qt's backend,
                // which starts GStreamer, its registry and device monitor included.
                QMediaFormat().supportedFileFormats(QMediaFormat::Encode);
                qCInfo(Logger::app) << "Qt Multimedia ready in" << clock.elapsed() << "ms";
                readied->finish();
            },
            DedicatedThread::Teardown::leavesJob);
    }
    return *start;
}

bool MediaFrameworkReadiness::isUnderWay()
{
    const std::optional<QFuture<void>> &start = mediaFrameworkStart();
    return start && !start->isFinished();
}
