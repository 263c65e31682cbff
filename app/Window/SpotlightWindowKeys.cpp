#include "Window/SpotlightWindowKeys.h"

#include "DesignSystem/DSFocusChain.h"
#include "Window/SpotlightSearchModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

SpotlightWindowKeys::SpotlightWindowKeys(QWidget &panel, SpotlightSearchModel &model)
    : QObject(&panel), m_panel(panel), m_model(model)
{
    // Ahead of every widget of the window: the focused one may be a field that takes arrows
    // and Tab, and a shortcut of the window may claim Escape.
    QCoreApplication::instance()->installEventFilter(this);
}

SpotlightWindowKeys::Action SpotlightWindowKeys::actionFor(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (key.key()) {
        case Qt::Key_Up: return Action::up;
        case Qt::Key_Down: return Action::down;
        case Qt::Key_Escape: return Action::close;
        default: break;
        }
    }
    // Ctrl+Tab, which leaves a text view, stays in the palette too.
    if ((modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) != Qt::NoModifier)
        return Action::none;
    if (key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && (modifiers & Qt::ShiftModifier)))
        return Action::tabBack;
    if (key.key() == Qt::Key_Tab)
        return Action::tabForward;
    return Action::none;
}

bool SpotlightWindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    if (!watched->isWidgetType() || !m_panel.isVisible() || static_cast<QWidget *>(watched)->window() != m_panel.window())
        return false;
    const Action action = actionFor(*static_cast<QKeyEvent *>(event));
    if (action == Action::none)
        return false;
    // Claimed before any shortcut, then acted on as it arrives.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        run(action, *static_cast<QWidget *>(watched));
    return true;
}

void SpotlightWindowKeys::run(Action action, const QWidget &from)
{
    switch (action) {
    case Action::up: m_model.move(-1); break;
    case Action::down: m_model.move(+1); break;
    case Action::close: m_model.close(); break;
    case Action::tabForward:
    case Action::tabBack: {
        const bool forward = action == Action::tabForward;
        if (QWidget *next = DSFocusChain::stepRound(m_panel, &from, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        break;
    }
    case Action::none: break;
    }
}
