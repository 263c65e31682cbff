/*
 * Applies the application-wide keyboard rules from one event filter that sees events before the
 * widgets do. A key press on the focused widget either clicks a button, moves the focus by
 * DSFocusChain::stepRound(), or goes on untouched. A FocusIn caused by Tab then comes back through
 * the same filter, which scrolls the control into view or steps on past a page of controls. Focus
 * changes and pointer presses both end in showFocus(), which places the one shared ring. install()
 * has to run before ring() can return anything.
 */
#include "DesignSystem/DSKeyboardRules.h"

#include "DesignSystem/DSBlockedWindowFocus.h"
#include "DesignSystem/DSButtonClickFocus.h"
#include "DesignSystem/DSEmptyPaste.h"
#include "DesignSystem/DSFocusChain.h"
#include "DesignSystem/DSFocusRing.h"
#include "DesignSystem/DSGreyedFocus.h"
#include "DesignSystem/DSHiddenFocus.h"
#include "DesignSystem/DSMenuBarEscape.h"
#include "DesignSystem/DSPopupsFollowWindow.h"
#include "DesignSystem/DSSheetsFollowWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {
// Empties itself when the application deletes its child, so ring() then gives null and install()
// can build the rules again for another application.
QPointer<DSKeyboardRules> installed;
} // namespace

void DSKeyboardRules::install(QApplication &application)
{
    if (!installed)
        installed = new DSKeyboardRules(application);
}

DSFocusRing *DSKeyboardRules::ring()
{
    return installed ? installed->m_ring.data() : nullptr;
}

DSKeyboardRules::DSKeyboardRules(QApplication &application) : QObject(&application)
{
    // Qt runs the filter installed last first. Those the helpers below install on the application,
    // such as DSMenuBarEscape's, therefore see an event before this one, and an event they consume
    // does not come here.
    application.installEventFilter(this);
    connect(&application, &QApplication::focusChanged, this, &DSKeyboardRules::showFocus);
    new DSButtonClickFocus(application);
    new DSHiddenFocus(application);
    new DSGreyedFocus(application);
    new DSEmptyPaste(application);
    new DSBlockedWindowFocus(application);
    new DSPopupsFollowWindow(application);
    new DSSheetsFollowWindow(application);
    new DSMenuBarEscape(application);
}

// A key its widget ignores is offered to the parents too, hence the test for the focus. A greyed
// button does not match, so its key goes on as usual.
bool DSKeyboardRules::isReturnOnButton(QObject *watched, const QKeyEvent &key)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled())
        return false;
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        return false;
    const bool returnKey = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier and still counts; Shift+Return or Ctrl+Return
    // does not.
    return returnKey && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

std::optional<bool> DSKeyboardRules::leavesStop(QObject *watched, const QKeyEvent &key)
{
    // The key reaches the focused widget first; a popup keeps its keys.
    if (!watched->isWidgetType() || watched != QApplication::focusWidget())
        return std::nullopt;
    const auto *widget = static_cast<QWidget *>(watched);
    if (widget->isWindow() || widget->window()->windowType() == Qt::Popup)
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // Ctrl must be held and Shift may be; with Alt or Meta as well, the key is left alone.
    if ((modifiers & ~Qt::ShiftModifier) != Qt::ControlModifier)
        return std::nullopt;
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift, so both forms mean back.
    if (key.key() == Qt::Key_Backtab)
        return false;
    if (key.key() == Qt::Key_Tab)
        return !(modifiers & Qt::ShiftModifier);
    return std::nullopt;
}

// Runs inside the FocusIn of `widget`, before the widget handles it. Moving the focus on sends a
// nested FocusIn with the same reason, so the next stop is revealed in its turn. With no next stop
// the focus stays on the page.
void DSKeyboardRules::tabbedTo(QWidget &widget, bool forward)
{
    if (!DSFocusChain::passesTabOn(widget)) {
        reveal(widget);
        return;
    }
    // A page of controls: on to the control Tab means, at once, so the next key finds it.
    if (QWidget *next = DSFocusChain::stepRound(*widget.window(), &widget, forward))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool DSKeyboardRules::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The focused button's Return comes before any shortcut of its window.
        if (isReturnOnButton(watched, *static_cast<QKeyEvent *>(event))) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which the
            // case below turns into a click.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isReturnOnButton(watched, *key)) {
            // Held down, Return presses once.
            if (!key->isAutoRepeat())
                static_cast<QAbstractButton *>(watched)->click();
            // Repeats are swallowed too, or the held key would reach the button and its parents.
            return true;
        }
        if (const std::optional<bool> forward = leavesStop(watched, *key)) {
            auto *view = static_cast<QWidget *>(watched);
            if (QWidget *next = DSFocusChain::stepRound(*view->window(), view, *forward))
                next->setFocus(*forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Consumed even when there is no other stop, so a text view does not get the Ctrl+Tab.
            return true;
        }
        // Tab with nowhere else to go leaves the focus where it is, now shown: no focus change
        // says so.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && watched == QApplication::focusWidget())
            QMetaObject::invokeMethod(this, &DSKeyboardRules::showFocus, Qt::QueuedConnection);
        break;
    }
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The focus may have moved again by the time this event is seen; only the widget that
        // still holds it is acted on.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && watched->isWidgetType()
            && watched == QApplication::focusWidget())
            tabbedTo(*static_cast<QWidget *>(watched), reason == Qt::TabFocusReason);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched->isWidgetType())
            pointerPressed(*static_cast<QWidget *>(watched));
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// Goes from the innermost page outwards and maps the control afresh at each, since scrolling an
// inner page moves the control within the outer ones.
void DSKeyboardRules::reveal(QWidget &control)
{
    // Room for the ring beyond the control's edge.
    constexpr int room = int(DSFocusRing::width) + 2;
    for (QWidget *up = control.parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        // Item views scroll by items and place their own editors.
        auto *page = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
        // Only the viewport's contents scroll; a scroll bar or other direct child of the page does
        // not.
        if (!page || page->viewport() != up || qobject_cast<QAbstractItemView *>(page))
            continue;
        const QRect shown = up->rect();
        const QRect box(control.mapTo(up, QPoint(0, 0)), control.size());
        // Along each way it lies out of view: its far edge into view, then its near edge, where
        // it is larger than the view.
        const auto shift = [](int start, int end, int length) {
            // With a room of 5 and a view of 200, a control at 190 to 230 scrolls by 230 + 5 - 200
            // = 35. One at -20 to 10 scrolls by -25. One at 50 to 300 cannot fit, so it scrolls by
            // 45 and its near edge lands at 5. A control wholly in view stays put, even without
            // room for the ring.
            if (start >= 0 && end <= length)
                return 0;
            const int by = std::max(0, end + room - length);
            return start - by - room < 0 ? start - room : by;
        };
        if (const int by = shift(box.left(), box.right() + 1, shown.width()))
            page->horizontalScrollBar()->setValue(page->horizontalScrollBar()->value() + by);
        if (const int by = shift(box.top(), box.bottom() + 1, shown.height()))
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->value() + by);
    }
}

// Qt sets this attribute on a window when Tab moves its focus. An ignored press is offered to the
// parents as well, and the early return makes those repeats cost nothing.
void DSKeyboardRules::pointerPressed(QWidget &widget)
{
    QWidget *window = widget.window();
    if (!window->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange, false);
    if (QWidget *focus = window->focusWidget())
        focus->update();
    // The focus widget has not changed, so focusChanged() will not update the ring.
    showFocus();
}

// Reads the focus widget afresh rather than taking it from the signal, so it also serves calls
// made without a focus change. No ring is made until one is to be shown; from then on follow() is
// told of each change, including null for no focus.
void DSKeyboardRules::showFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!m_ring) {
        if (!focus || focus->isWindow() || !DSFocusRing::isShown(*focus))
            return;
        // Made in the window; following the control places it.
        m_ring = new DSFocusRing(focus->window());
    }
    m_ring->follow(focus);
}
