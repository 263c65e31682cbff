#include "DesignSystem/DSFocusKeeper.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace {

// Stands in a control's place in the tab chain while the control is off or gone.
class DSFocusHolder final : public QWidget {
public:
    explicit DSFocusHolder(QWidget *place) : QWidget(place)
    {
        setObjectName(QStringLiteral("zavelo.focusHolder"));
        setFixedSize(0, 0);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Never reached by Tab or a click, only given the focus here; a widget without any
        // focus policy cannot stand in the tab chain.
        setFocusPolicy(Qt::ClickFocus);
        show();
    }

    // The control whose place this is: it takes the focus back when it is turned on.
    QPointer<QWidget> owner;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Typed keys end here, so no field, button or dialog default behind takes them.
        // Escape (closing a sheet), the keys that scroll a page and chords go on.
        const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: event->ignore(); return;
        default: break;
        }
        if (event->modifiers() & chords)
            event->ignore();
        else
            event->accept();
    }
};

// Presses its push button on Return while the button has the focus, which a button that is
// no dialog's default candidate no longer does by itself.
class DSOwnReturnPress final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!returnKey || modifiers != Qt::NoModifier)
            return false;
        static_cast<QPushButton *>(watched)->click();
        return true;
    }
};

// The first child of `parent` of the file's own type T (which, without a meta-object of its
// own, findChild would not tell apart).
template <typename T>
T *childOfType(const QObject &parent)
{
    for (QObject *child : parent.children())
        if (auto *found = dynamic_cast<T *>(child))
            return found;
    return nullptr;
}

// The window's focus widget (not the application's: under an alert the window keeps its
// own) when it is `widget` or inside it.
QWidget *focusInside(QWidget &widget)
{
    QWidget *focus = widget.window()->focusWidget();
    return focus && (focus == &widget || widget.isAncestorOf(focus)) ? focus : nullptr;
}

// The control the focus belongs to: the one a holder stands in for, or the focused widget.
QWidget *focusOwner(QWidget *focus)
{
    if (auto *holder = dynamic_cast<DSFocusHolder *>(focus))
        return holder->owner;
    return focus;
}

bool canTakeFocus(const QWidget &control)
{
    return control.isEnabled() && control.isVisibleTo(control.window()) && control.focusPolicy() != Qt::NoFocus;
}

// Moves the focus from `focus`, inside `going`, to a holder in `going`'s place that stands
// for `owner`: in the nearest ancestor that stays on, right after `focus` in the tab chain.
DSFocusHolder *holdOutside(QWidget &going, QWidget *focus, QWidget *owner)
{
    QWidget *window = going.window();
    if (&going == window)
        return nullptr;
    QWidget *place = going.parentWidget();
    while (place != window && !(place->isEnabled() && place->isVisibleTo(window)))
        place = place->parentWidget();
    auto *holder = childOfType<DSFocusHolder>(*place);
    if (!holder)
        holder = new DSFocusHolder(place);
    holder->owner = owner;
    if (holder != focus)
        QWidget::setTabOrder(focus, holder);
    holder->setFocus(Qt::OtherFocusReason);
    return holder;
}

void hold(QWidget &going)
{
    if (QWidget *focus = focusInside(going))
        holdOutside(going, focus, focusOwner(focus));
}

void giveBack(QWidget &back)
{
    auto *holder = dynamic_cast<DSFocusHolder *>(back.window()->focusWidget());
    QWidget *owner = holder ? holder->owner.data() : nullptr;
    if (owner && (owner == &back || back.isAncestorOf(owner)) && canTakeFocus(*owner))
        owner->setFocus(Qt::OtherFocusReason);
}

} // namespace

namespace DSFocusKeeper {

void setEnabled(QWidget &widget, bool enabled)
{
    if (!enabled)
        hold(widget);
    widget.setEnabled(enabled);
    if (enabled)
        giveBack(widget);
}

void setVisible(QWidget &widget, bool visible)
{
    if (!visible)
        hold(widget);
    widget.setVisible(visible);
    if (visible)
        giveBack(widget);
}

void replace(QWidget &leaving, QWidget &arriving)
{
    QWidget *focus = leaving.window()->focusWidget();
    QWidget *owner = focusOwner(focus);
    if (!owner || (owner != &leaving && !leaving.isAncestorOf(owner)))
        return;
    QWidget *counterpart = nullptr;
    if (const QString name = owner->objectName(); !name.isEmpty()) {
        QList<QWidget *> named = arriving.findChildren<QWidget *>(name);
        named.prepend(&arriving);
        // `arriving` may still hold `leaving` (controls rebuilt in the same row).
        const auto same = std::find_if(named.cbegin(), named.cend(), [&](QWidget *candidate) {
            return candidate->objectName() == name && candidate != &leaving && !leaving.isAncestorOf(candidate);
        });
        counterpart = same == named.cend() ? nullptr : *same;
    }
    if (counterpart && canTakeFocus(*counterpart)) {
        counterpart->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (focusInside(leaving))
        holdOutside(leaving, focus, counterpart);
    else if (auto *holder = dynamic_cast<DSFocusHolder *>(focus))
        holder->owner = counterpart;
}

void pressOnOwnReturnOnly(QPushButton &button)
{
    if (childOfType<DSOwnReturnPress>(button))
        return;
    button.setAutoDefault(false);
    button.setDefault(false);
    button.installEventFilter(new DSOwnReturnPress(&button));
}

} // namespace DSFocusKeeper
