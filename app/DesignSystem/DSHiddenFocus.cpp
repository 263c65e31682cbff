#include "DesignSystem/DSHiddenFocus.h"

#include "DesignSystem/DSFocusKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QStackedLayout>
#include <QWidget>

#include <utility>

namespace {

// The stack that shows `page` as one of its pages, one at a time.
QStackedLayout *stackOf(QWidget &page)
{
    QWidget *parent = page.parentWidget();
    auto *stack = parent ? qobject_cast<QStackedLayout *>(parent->layout()) : nullptr;
    return stack && stack->stackingMode() == QStackedLayout::StackOne && stack->indexOf(&page) >= 0 ? stack
                                                                                                      : nullptr;
}

} // namespace

DSHiddenFocus::DSHiddenFocus(QApplication &application) : QObject(&application)
{
    application.installEventFilter(this);
}

bool DSHiddenFocus::eventFilter(QObject *watched, QEvent *event)
{
    // Only hides and shows by the application's code: a window minimised or restored keeps its
    // focus where it was. The event's type first: every object's events pass here, some on
    // their way to destruction.
    const bool hide = event->type() == QEvent::Hide;
    if (!(hide || (event->type() == QEvent::Show && m_leftStack)) || event->spontaneous() || !watched->isWidgetType())
        return false;
    if (hide)
        hidden(*static_cast<QWidget *>(watched));
    else
        shown(*static_cast<QWidget *>(watched));
    return false;
}

void DSHiddenFocus::hidden(QWidget &widget)
{
    // The widget hidden itself, not one hidden with it (its window closing, a parent hiding):
    // those leave their focus to what hid.
    QWidget *parent = widget.parentWidget();
    if (widget.isWindow() || !widget.isHidden() || !parent || !parent->isVisible())
        return;
    QWidget *window = widget.window();
    QWidget *focus = window->focusWidget();
    const bool inside = focus && (focus == &widget || widget.isAncestorOf(focus));
    if (inside)
        DSFocusKeeper::hiding(widget);
    QStackedLayout *stack = stackOf(widget);
    if (!stack || !(inside || (!focus && window->isActiveWindow())))
        return;
    if (stack != m_leftStack)
        m_leftPages.clear();
    m_leftStack = stack;
    if (inside)
        m_leftPages.append(qMakePair(QPointer<QWidget>(&widget), QPointer<QWidget>(focus)));
    // For this turn of the event loop: the stack shows its next page in the same call, and a
    // page swapped out and in again as its content changes comes back within it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_leftStack = nullptr;
            m_leftPages.clear();
        },
        Qt::QueuedConnection);
}

void DSHiddenFocus::shown(QWidget &widget)
{
    if (stackOf(widget) != m_leftStack)
        return;
    QWidget *heldBefore = nullptr;
    for (const auto &[page, focus] : std::as_const(m_leftPages))
        if (page == &widget)
            heldBefore = focus;
    DSFocusKeeper::pageShown(widget, heldBefore);
}
