#include "DesignSystem/DSButtonClickFocus.h"

#include "DesignSystem/DSPaintedButtons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace {

void takeNoFocusByClick(QAbstractButton &button)
{
    const Qt::FocusPolicy policy = button.focusPolicy();
    if (policy & Qt::ClickFocus)
        button.setFocusPolicy(policy & Qt::TabFocus ? Qt::TabFocus : Qt::NoFocus);
}

// Whether the press at `position` (global) on `pressed` that handed the focus to `taker`, the
// widget itself or one around it, landed on a button: a button on the way from the pressed
// widget to the taker, or one that a widget on that way draws there.
bool landedOnButton(QWidget &pressed, const QPointF &position, const QWidget &taker)
{
    for (QWidget *widget = &pressed; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(widget))
            return true;
        if (const auto *painted = dynamic_cast<const DSPaintedButtons *>(widget))
            return painted->hasButtonAt(widget->mapFromGlobal(position).toPoint());
        if (widget == &taker)
            return false;
    }
    return false;
}

} // namespace

DSButtonClickFocus::DSButtonClickFocus(QApplication &application)
    : QObject(&application), m_focus(QApplication::focusWidget())
{
    application.installEventFilter(this);
    connect(&application, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { m_focus = now; });
}

bool DSButtonClickFocus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (auto *button = qobject_cast<QAbstractButton *>(watched))
            takeNoFocusByClick(*button);
        break;
    case QEvent::FocusIn:
        // Windows and the items of a web view take the focus too.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason
            && watched == QApplication::focusWidget())
            tookByClick(*QApplication::focusWidget());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched->isWidgetType() && event->spontaneous())
            pressed(*static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event)->globalPosition());
        break;
    default: break;
    }
    return false;
}

void DSButtonClickFocus::tookByClick(QWidget &taker)
{
    // Qt hands the focus out before it hands the press on, in the same turn of the event loop.
    m_taker = &taker;
    m_before = m_focus;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_taker = nullptr;
            m_before = nullptr;
        },
        Qt::QueuedConnection);
}

void DSButtonClickFocus::pressed(QWidget &widget, const QPointF &position)
{
    const QPointer<QWidget> taker = std::exchange(m_taker, nullptr);
    const QPointer<QWidget> before = std::exchange(m_before, nullptr);
    if (!taker || taker != QApplication::focusWidget() || !landedOnButton(widget, position, *taker))
        return;
    // Where nothing held it, nothing does; a widget that can no longer take it, or that lies in
    // another window, leaves it to the taker.
    if (!before)
        taker->clearFocus();
    else if (before->isEnabled() && before->isVisible() && before->window() == taker->window())
        before->setFocus(Qt::OtherFocusReason);
}
