/*
 * Turns the wheel events an application-wide event filter sees into a scrolling flag and a stop
 * notification. Each wheel event replaces the pending reset, so only the last of a burst runs out
 * and posts. A hold keeps the flag up without a timer until release() posts the stop itself.
 */
#include "Core/ScrollActivityTracker.h"

#include "Core/Extensions/NotificationCenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

ScrollActivityTracker::ScrollActivityTracker(TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler))
{
}

// Destroying the object removes its event filter; a pending reset runs on its own.
ScrollActivityTracker::~ScrollActivityTracker() = default;

void ScrollActivityTracker::start()
{
    if (m_watching || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_watching = true;
}

void ScrollActivityTracker::stop()
{
    if (m_watching) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_watching = false;
    }
    cancelPendingReset();
    // A hold ends here too, so a release() that comes later returns early and posts nothing.
    m_held = false;
    m_isScrolling = false;
}

void ScrollActivityTracker::markScrolling()
{
    // A timer started during a hold would clear the flag before release().
    if (m_held)
        return;
    m_isScrolling = true;
    cancelPendingReset();
    // The stop is announced even when the tracker is gone by then (listeners only re-check
    // their hover), so the timer belongs to the notification centre.
    m_cancelReset =
        m_scheduler(&NotificationCenter::shared(), idleInterval, [tracker = QPointer<ScrollActivityTracker>(this)] {
            if (tracker) {
                tracker->m_cancelReset = nullptr;
                tracker->m_isScrolling = false;
            }
            NotificationCenter::shared().post(didStopNotification);
        });
}

void ScrollActivityTracker::hold()
{
    cancelPendingReset();
    m_held = true;
    m_isScrolling = true;
}

void ScrollActivityTracker::release()
{
    if (!m_held)
        return;
    cancelPendingReset();
    m_held = false;
    m_isScrolling = false;
    NotificationCenter::shared().post(didStopNotification);
}

bool ScrollActivityTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel)
        markScrolling();
    return QObject::eventFilter(watched, event);
}

void ScrollActivityTracker::cancelPendingReset()
{
    if (m_cancelReset) {
        // Moved out and emptied before the call, so the member no longer names a pending reset
        // while the cancel action runs.
        const TimerKit::CancelAction cancel = std::move(m_cancelReset);
        m_cancelReset = nullptr;
        cancel();
    }
}
