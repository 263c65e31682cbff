#pragma once

#include <QCoreApplication>
#include <QEnterEvent>
#include <QWidget>

// The pointer entering or leaving a widget as the window system reports it, without moving
// the real pointer (which other widgets under it would also see).
namespace PointerEvents {

inline void enter(QWidget *widget, QPointF at = QPointF(5, 5))
{
    QEnterEvent event(at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
}

inline void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace PointerEvents
