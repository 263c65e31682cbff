#include "DesignSystem/DSFocusChain.h"

#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace {

bool isInside(const QWidget &scope, const QWidget &widget)
{
    return &widget == &scope || scope.isAncestorOf(&widget);
}

bool takesTabFocus(const QWidget &widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && !widget.isWindow()
        && !widget.focusProxy() && widget.isVisibleTo(widget.window());
}

// A page that scrolls widgets of which one at least takes the focus by Tab. A page of text
// alone stays a stop, so the keys can scroll it.
bool scrollsControls(const QWidget &widget)
{
    if (!qobject_cast<const QScrollArea *>(&widget))
        return false;
    const QList<QWidget *> inside = widget.findChildren<QWidget *>();
    return std::any_of(inside.cbegin(), inside.cend(), [](const QWidget *child) { return takesTabFocus(*child); });
}

} // namespace

namespace DSFocusChain {

bool isTabStop(const QWidget &widget)
{
    return takesTabFocus(widget) && !scrollsControls(widget);
}

bool passesTabOn(const QWidget &widget)
{
    return takesTabFocus(widget) && scrollsControls(widget);
}

QWidget *stepWithin(QWidget &scope, const QWidget *from, bool forward)
{
    // The chain is a ring; read from `scope`, which comes before what it holds, it gives the
    // order of the stops inside, and where `from` stands among them.
    QList<QWidget *> stops;
    qsizetype fromAt = -1;
    QWidget *widget = &scope;
    do {
        if (isInside(scope, *widget)) {
            if (widget == from)
                fromAt = stops.size();
            else if (isTabStop(*widget))
                stops.append(widget);
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != &scope);
    if (fromAt < 0)
        return forward ? stops.value(0) : stops.value(stops.size() - 1);
    return stops.value(forward ? fromAt : fromAt - 1);
}

QWidget *stepRound(QWidget &scope, const QWidget *from, bool forward)
{
    if (QWidget *next = stepWithin(scope, from, forward))
        return next;
    return stepWithin(scope, nullptr, forward);
}

QWidget *stepPast(QWidget &scope, bool forward)
{
    for (QWidget *widget = forward ? scope.nextInFocusChain() : scope.previousInFocusChain();
         widget && widget != &scope; widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        if (!isInside(scope, *widget) && isTabStop(*widget))
            return widget;
    }
    return nullptr;
}

} // namespace DSFocusChain
