#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QDateTime>
#include <functional>

// The moment and the timers the calendar views go by; tests pass a clock and a scheduler
// they move themselves.
struct DayClock {
    std::function<QDateTime()> now = &QDateTime::currentDateTime;
    TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler();

    QDate today() const { return now().date(); }
};
