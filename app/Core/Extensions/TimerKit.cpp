#include "Core/Extensions/TimerKit.h"

#include "Core/Extensions/Logger.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

namespace TimerKit {

namespace {
// The timer is a child of the context, so destroying the context destroys the timer and
// the action with it. Both live on the thread that schedules the action.
Scheduler singleShotTimerScheduler(Qt::TimerType type)
{
    return [type](QObject *context, std::chrono::milliseconds delay, std::function<void()> action) -> CancelAction {
        Q_ASSERT(context && context->thread() == QThread::currentThread());
        if (!context || context->thread() != QThread::currentThread()) {
            qCCritical(Logger::app) << "delayed action dropped: its context is missing or lives on another thread";
            return [] {};
        }
        auto *timer = new QTimer(context);
        timer->setSingleShot(true);
        timer->setTimerType(type);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
            timer->deleteLater();
            action();
        });
        timer->start(delay);
        return [timer = QPointer<QTimer>(timer)] {
            if (timer) {
                timer->stop();
                timer->deleteLater();
            }
        };
    };
}
} // namespace

Scheduler mainThreadScheduler()
{
    return singleShotTimerScheduler(Qt::CoarseTimer);
}

Scheduler callingThreadScheduler()
{
    return singleShotTimerScheduler(Qt::PreciseTimer);
}

} // namespace TimerKit
