#include "Core/Extensions/TimerKit.h"

#include <QPointer>
#include <QTimer>

namespace TimerKit {

namespace {
// The timer is created, and so lives, on the thread that schedules the action.
Scheduler singleShotTimerScheduler(Qt::TimerType type)
{
    return [type](std::chrono::milliseconds delay, std::function<void()> action) -> CancelAction {
        auto *timer = new QTimer();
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
