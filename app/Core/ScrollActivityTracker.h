#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QObject>
#include <QString>
#include <chrono>

// Tells memo cards whether the user is scrolling, so hover effects do not flicker while
// cards slide under a still pointer. While started it watches the application's wheel
// events; the flag is true while they keep coming, and 0.12 s after the last one of a
// burst it turns false and "ZaveloScrollDidStop" is posted, once per burst.
//
// Main thread only. Scrolling itself is never affected: the events pass on unchanged.
class ScrollActivityTracker : public QObject {
    Q_OBJECT
public:
    static inline const QString didStopNotification = QStringLiteral("ZaveloScrollDidStop");
    static constexpr std::chrono::milliseconds idleInterval{120};

    explicit ScrollActivityTracker(TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(),
                                   QObject *parent = nullptr);
    // The end of a burst still pending is announced all the same.
    ~ScrollActivityTracker() override;

    bool isScrolling() const { return m_isScrolling; }
    bool isWatching() const { return m_watching; }

    // Starts watching wheel events; does nothing when already watching.
    void start();
    // Stops watching and forgets the pending end of scrolling, without announcing it.
    void stop();
    // One wheel event: scrolling now, and the end of it 0.12 s from now.
    void markScrolling();
    // Scrolling until release(), whatever the wheel does meanwhile (a divider being dragged
    // moves the cards under the pointer as a scroll does). Wheel watching is left as it is.
    void hold();
    // Ends a hold at once and announces the end; does nothing when not held.
    void release();
    bool isHeld() const { return m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cancelPendingReset();

    TimerKit::Scheduler m_scheduler;
    bool m_isScrolling = false;
    bool m_watching = false;
    bool m_held = false;
    TimerKit::CancelAction m_cancelReset;
};
