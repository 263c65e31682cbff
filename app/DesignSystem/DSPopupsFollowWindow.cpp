/*
 * Watches the application's events and, when a window that is not a popup moves, resizes or
 * changes state, closes the visible popups whose chain of parents leads down to it. The filter
 * only observes: the events still reach their receivers.
 */
#include "DesignSystem/DSPopupsFollowWindow.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

DSPopupsFollowWindow::DSPopupsFollowWindow(QApplication &application) : QObject(&application)
{
    application.installEventFilter(this);
}

bool DSPopupsFollowWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // Moves and resizes of child widgets arrive here too, so the cheap test for an open popup
        // comes first.
        if (QApplication::activePopupWidget() && watched->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::Popup)
                closePopupsOver(*widget);
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

const QWidget *DSPopupsFollowWindow::windowBeneath(const QWidget &popup)
{
    const QWidget *window = &popup;
    // A popup opened from a popup over a window takes two rounds to reach that window; a popup
    // without a parent ends at null, which matches no window.
    while (window && window->windowType() == Qt::Popup)
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

void DSPopupsFollowWindow::closePopupsOver(const QWidget &window)
{
    // Closing one may close or delete others (a menu's submenu): each is looked at as it comes.
    QList<QPointer<QWidget>> popups;
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        if (topLevel->windowType() == Qt::Popup && topLevel->isVisible() && windowBeneath(*topLevel) == &window)
            popups.append(topLevel);
    }
    for (const QPointer<QWidget> &popup : popups) {
        if (popup && popup->isVisible())
            popup->close();
    }
}
