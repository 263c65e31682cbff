#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Window/DelayedAction.h"

#include <QObject>
#include <chrono>
#include <functional>

// The debounced save of all configuration. It belongs to the window scene, not to the
// settings sheet: a save scheduled before the sheet closes still runs after it is gone,
// and one still pending when the application quits runs before it ends. Main thread only.
class SettingsSaveScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds delay{500};

    SettingsSaveScheduler(std::function<void()> onSave, TimerKit::Scheduler scheduler, QObject *parent = nullptr);

    bool isPending() const { return m_pending.isPending(); }
    // Starts or restarts the 0.5 s wait; the save runs once at its end.
    void scheduleSave();
    // Cancels the pending wait and saves at once.
    void saveNow();
    // Saves at once only when a save is pending (the application is about to quit).
    void flushPending();

private:
    std::function<void()> m_onSave;
    DelayedAction m_pending;
};
