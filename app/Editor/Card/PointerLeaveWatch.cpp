/*
 * Filters the application's events between start() and stop(); m_watching records whether the
 * filter is installed, so repeated calls of either do nothing.
 */
#include "Editor/Card/PointerLeaveWatch.h"

#include <QCoreApplication>
#include <QEvent>

PointerLeaveWatch::PointerLeaveWatch(std::function<bool()> stillInside, std::function<void()> left, QObject *parent)
    : QObject(parent), m_stillInside(std::move(stillInside)), m_left(std::move(left))
{
}

PointerLeaveWatch::~PointerLeaveWatch()
{
    stop();
}

void PointerLeaveWatch::start()
{
    if (m_watching || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_watching = true;
}

void PointerLeaveWatch::stop()
{
    if (!m_watching)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_watching = false;
}

bool PointerLeaveWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_watching && event->type() == QEvent::MouseMove && !m_stillInside()) {
        // Stopped before the callback, so a start() made inside `left` stays in force and `left`
        // runs once per watch.
        stop();
        m_left();
    }
    return QObject::eventFilter(watched, event);
}
