#include "DesignSystem/DSMenuBarEscape.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

DSMenuBarEscape::DSMenuBarEscape(QApplication &application) : QObject(&application)
{
    application.installEventFilter(this);
}

QMenuBar *DSMenuBarEscape::openFrom(const QMenu &menu)
{
    QAction *action = menu.menuAction();
    for (QObject *owner : action->associatedObjects()) {
        auto *bar = qobject_cast<QMenuBar *>(owner);
        if (bar && bar->activeAction() == action)
            return bar;
    }
    return nullptr;
}

bool DSMenuBarEscape::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    auto *menu = qobject_cast<QMenu *>(watched);
    if (!menu || !menu->isVisible() || key->key() != Qt::Key_Escape)
        return QObject::eventFilter(watched, event);
    QMenuBar *bar = openFrom(*menu);
    if (!bar)
        return QObject::eventFilter(watched, event);
    // Closed as a click elsewhere closes it: the menu bar lets its menu go and the keyboard
    // returns to the window's focus.
    menu->hide();
    // Opened from the menu bar's own keyboard mode (Alt), the window's focus is the menu bar:
    // its own Escape leaves that mode and hands the keyboard back to the widget that had it.
    if (bar->hasFocus()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &escape);
    }
    return true;
}
