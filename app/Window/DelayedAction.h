#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QObject>
#include <chrono>
#include <functional>

// One pending action at a time, run a fixed delay after it was last (re)started: the shape
// of every debounce and every toast expiry of the window. Restarting cancels the action
// still pending; destroying the object cancels it too. Main thread only.
class DelayedAction {
public:
    DelayedAction(std::chrono::milliseconds delay, TimerKit::Scheduler scheduler);
    ~DelayedAction();
    DelayedAction(const DelayedAction &) = delete;
    DelayedAction &operator=(const DelayedAction &) = delete;

    std::chrono::milliseconds delay() const { return m_delay; }
    bool isPending() const { return bool(m_cancel); }

    void restart(std::function<void()> action);
    void cancel();

private:
    std::chrono::milliseconds m_delay;
    TimerKit::Scheduler m_scheduler;
    TimerKit::CancelAction m_cancel;
    // Owns the pending action's timer: it goes with this object.
    QObject m_timerContext;
};
