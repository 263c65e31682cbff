#include "Core/Extensions/TimerKit.h"

#include <QPointer>
#include <QTimer>

namespace TimerKit {

Scheduler mainThreadScheduler()
{
    return [](std::chrono::milliseconds delay, std::function<void()> action) -> CancelAction {
        auto *timer = new QTimer();
        timer->setSingleShot(true);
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

} // namespace TimerKit
