#include "DesignSystem/DSGreyedFocus.h"

#include "DesignSystem/DSFocusKeeper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

DSGreyedFocus::DSGreyedFocus(QApplication &application) : QObject(&application), m_focus(QApplication::focusWidget())
{
    application.installEventFilter(this);
    connect(&application, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { m_focus = now; });
}

bool DSGreyedFocus::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first, and the focus events' object by its address alone: every
    // object's events pass here, some on their way to destruction, and focus events reach the
    // items of a web view too, which no member call may touch.
    switch (event->type()) {
    case QEvent::FocusAboutToChange:
        // The widget Qt chose never had the focus: it is not told it loses it.
        return m_redirecting && watched == m_passedOver.data();
    case QEvent::FocusOut:
        if (m_redirecting)
            return watched == m_passedOver.data();
        // The application's focus widget until now: focusChanged() follows this event.
        if (watched == m_focus.data())
            focusLeft(*m_focus, static_cast<QFocusEvent *>(event)->reason());
        break;
    case QEvent::FocusIn:
        if (!m_redirecting && watched == QApplication::focusWidget())
            setHeldIn(QApplication::focusWidget()->window(), nullptr);
        break;
    case QEvent::EnabledChange:
        // Sent to widgets alone.
        if (!m_redirecting && watched->isWidgetType())
            enabledChanged(*static_cast<QWidget *>(watched));
        break;
    default: break;
    }
    return false;
}

void DSGreyedFocus::focusLeft(QWidget &widget, Qt::FocusReason reason)
{
    QWidget *window = widget.window();
    if (reason == Qt::ActiveWindowFocusReason) {
        setHeldIn(window, &widget);
        return;
    }
    // Qt has disabled the widget and, in the same call, handed its focus on: the application's
    // focus is already where Qt put it.
    if (widget.isEnabled() || widget.isWindow() || !window->isEnabled())
        return;
    QWidget *chosen = QApplication::focusWidget();
    if (chosen && chosen->window() != window)
        return;
    // A page around it that scrolls to the control it gives the focus (QScrollArea) does so
    // once this returns; its position is put back as the widget hears it is greyed.
    m_scrolls.clear();
    for (QWidget *up = widget.parentWidget(); up; up = up->parentWidget()) {
        if (auto *page = qobject_cast<QAbstractScrollArea *>(up))
            m_scrolls.append({page, page->horizontalScrollBar()->value(), page->verticalScrollBar()->value()});
    }
    m_greyed = &widget;
    m_redirecting = true;
    m_passedOver = chosen;
    DSFocusKeeper::greyed(widget, widget);
    m_redirecting = false;
    m_passedOver = nullptr;
}

void DSGreyedFocus::enabledChanged(QWidget &widget)
{
    QWidget *window = widget.window();
    const bool active = window->isActiveWindow();
    if (widget.isEnabled()) {
        DSFocusKeeper::turnedOn(widget);
        if (!active && heldIn(window))
            setHeldIn(window, window->focusWidget());
        return;
    }
    if (&widget == m_greyed) {
        for (const Scroll &scroll : std::as_const(m_scrolls)) {
            if (!scroll.page)
                continue;
            scroll.page->horizontalScrollBar()->setValue(scroll.horizontal);
            scroll.page->verticalScrollBar()->setValue(scroll.vertical);
        }
        m_scrolls.clear();
        m_greyed = nullptr;
        return;
    }
    // A window under an alert or another window: Qt moved its own focus, silently, to the next
    // Tab stop (or to nothing), which takes the keys once the window is active again.
    QWidget *held = active ? nullptr : heldIn(window);
    if (!held || held->isEnabled() || (held != &widget && !widget.isAncestorOf(held)) || window->focusWidget() == held)
        return;
    DSFocusKeeper::greyed(widget, *held);
    setHeldIn(window, window->focusWidget());
}

QWidget *DSGreyedFocus::heldIn(QWidget *window) const
{
    for (const auto &[left, focus] : m_inactive)
        if (left == window)
            return focus;
    return nullptr;
}

void DSGreyedFocus::setHeldIn(QWidget *window, QWidget *focus)
{
    m_inactive.erase(std::remove_if(m_inactive.begin(), m_inactive.end(),
                                    [window](const auto &entry) { return !entry.first || entry.first == window; }),
                     m_inactive.end());
    if (focus)
        m_inactive.append(qMakePair(QPointer<QWidget>(window), QPointer<QWidget>(focus)));
}
