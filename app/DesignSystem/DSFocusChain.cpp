#include "DesignSystem/DSFocusChain.h"

#include <QList>
#include <QWidget>

namespace {

bool isInside(const QWidget &scope, const QWidget &widget)
{
    return &widget == &scope || scope.isAncestorOf(&widget);
}

} // namespace

namespace DSFocusChain {

bool isTabStop(const QWidget &widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && !widget.isWindow()
        && !widget.focusProxy() && widget.isVisibleTo(widget.window());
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
