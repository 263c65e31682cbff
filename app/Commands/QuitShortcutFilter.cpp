#include "Commands/QuitShortcutFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

QuitShortcutFilter::QuitShortcutFilter(std::function<void()> quit, QObject *parent)
    : QObject(parent), m_quit(std::move(quit))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitShortcutFilter::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the window first and then its focused widget: the window alone
    // answers, once. It comes here only when no shortcut took it.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_Q))
        return false;
    if (m_quit)
        m_quit();
    return true;
}
