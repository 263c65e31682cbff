#include "DesignSystem/DSFocusKeeper.h"

#include "DesignSystem/DSFocusRing.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

namespace {

// Where `widget` shows: for the content of a scroll area, which may not fill it, the area's
// view.
QWidget *shownThrough(QWidget &widget)
{
    QWidget *view = widget.parentWidget();
    const auto *page = qobject_cast<QScrollArea *>(view ? view->parentWidget() : nullptr);
    return page && page->widget() == &widget ? view : &widget;
}

// Stands in a control's place in the tab chain while the control is off or gone. After
// keyboard navigation it shows the focus there: the ring around the control while that is
// greyed and on screen, else dashed just inside the edge of what is on screen of the place
// the control stood in (the row, bar, section or list it was part of, or the nearest one
// around it that still shows), as a focused page shows its focus. Never a rectangle the
// control once filled: the layout closes up behind a control that goes, and what slides
// into its place does not hold the focus.
class DSFocusHolder final : public QWidget {
public:
    explicit DSFocusHolder(QWidget *place) : QWidget(place)
    {
        setObjectName(QStringLiteral("zavelo.focusHolder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Never reached by Tab or a click, only given the focus here; a widget without any
        // focus policy cannot stand in the tab chain.
        setFocusPolicy(Qt::ClickFocus);
        resize(0, 0);
        show();
    }

    // The control whose place this is: it takes the focus back when it is turned on.
    QWidget *owner() const { return m_owner; }
    // The widget the control stood in.
    QWidget *stoodIn() const { return m_stoodIn; }

    // Stands for `owner` (none: for no control any more), which stood in `stoodIn`.
    void standIn(QWidget *owner, QWidget *stoodIn)
    {
        m_owner = owner;
        m_stoodIn = stoodIn;
        fit();
    }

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

    // Only while it holds the window's focus does it follow its place and take any room.
    void focusInEvent(QFocusEvent *) override { fit(); }
    void focusOutEvent(QFocusEvent *) override { fit(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange: fit(); break;
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!DSFocusRing::isShown(*this))
            return;
        QPainter painter(this);
        if (m_onOwner && m_owner) {
            const QRectF control = QRectF(rect()).adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom);
            DSFocusRing::paint(painter, control, DSFocusRing::cornerRadius(*m_owner));
            return;
        }
        const qreal inset = DSFocusRing::width;
        DSFocusRing::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                           DSFocusRing::cornerRadius(*parentWidget()), Qt::DashLine);
    }

private:
    static constexpr int ringRoom = int(DSFocusRing::width) + 1;

    // Where `widget` lies, here.
    QRect mappedHere(const QWidget &widget) const
    {
        return QRect(parentWidget()->mapFromGlobal(widget.mapToGlobal(QPoint(0, 0))), widget.size());
    }

    // The part of `widget` its ancestors leave on screen, here.
    QRect shownHere(const QWidget &widget) const
    {
        QRect part = widget.rect();
        QPoint offset;
        for (const QWidget *up = &widget; !up->isWindow() && up->parentWidget(); up = up->parentWidget()) {
            offset += up->pos();
            part &= up->parentWidget()->rect().translated(-offset);
        }
        return part.translated(mappedHere(widget).topLeft());
    }

    // The place to mark: where the control stood, else the nearest widget around it that is
    // on screen, within this holder's own; the view of a scroll area's content.
    QWidget *markedPlace()
    {
        QWidget *place = parentWidget();
        // A place hidden is gone for good: shown again, it may show something else (a row
        // taken for reuse).
        while (m_stoodIn && m_stoodIn != place && !m_stoodIn->isVisible())
            m_stoodIn = m_stoodIn->parentWidget();
        QWidget *marked = m_stoodIn;
        while (marked && marked != place && shownHere(*marked).isEmpty())
            marked = marked->parentWidget();
        if (!marked || !place->isAncestorOf(marked))
            return place;
        QWidget *view = shownThrough(*marked);
        return place->isAncestorOf(view) ? view : marked;
    }

    // Around the owner while it is greyed and on screen, else over what is on screen of its
    // place; nothing while its window is hidden or its focus is elsewhere (it stays here
    // while another window is active).
    void fit()
    {
        const bool holding = isVisible() && window()->focusWidget() == this;
        QRect area;
        bool onOwner = false;
        if (holding) {
            if (m_owner && m_owner->isVisible() && !m_owner->isEnabled() && !shownHere(*m_owner).isEmpty()) {
                area = mappedHere(*m_owner).adjusted(-ringRoom, -ringRoom, ringRoom, ringRoom);
                onOwner = true;
            } else {
                area = shownHere(*markedPlace());
            }
        }
        watch(holding);
        if (area != geometry())
            setGeometry(area);
        else if (onOwner != m_onOwner)
            update();
        m_onOwner = onOwner;
        if (holding)
            raise();
    }

    // While the window's focus is here: the owner, where it stood, this holder's place and
    // every widget around them, whose move, resize, hiding or showing moves the mark.
    void watch(bool holding)
    {
        QList<QPointer<QWidget>> wanted;
        if (holding) {
            for (QWidget *from : {m_owner.data(), m_stoodIn.data(), parentWidget()})
                for (QWidget *up = from; up && !up->isWindow(); up = up->parentWidget())
                    if (!wanted.contains(up))
                        wanted.append(up);
        }
        if (wanted == m_watched)
            return;
        for (const QPointer<QWidget> &widget : std::as_const(m_watched))
            if (widget)
                widget->removeEventFilter(this);
        m_watched = wanted;
        for (const QPointer<QWidget> &widget : std::as_const(m_watched))
            widget->installEventFilter(this);
    }

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_stoodIn;
    QList<QPointer<QWidget>> m_watched;
    bool m_onOwner = false;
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
        return holder->owner();
    return focus;
}

bool canTakeFocus(const QWidget &control)
{
    return control.isEnabled() && control.isVisibleTo(control.window()) && control.focusPolicy() != Qt::NoFocus;
}

// Moves the focus from `focus`, inside `going`, to a holder in `going`'s place that stands
// for `owner`: in the nearest ancestor that stays on, right after `focus` in the tab chain.
// A control greyed with `going` stood where it stays; one hidden or replaced with it, outside.
DSFocusHolder *holdOutside(QWidget &going, QWidget *focus, QWidget *owner, bool staysInPlace)
{
    QWidget *window = going.window();
    if (&going == window)
        return nullptr;
    QWidget *place = going.parentWidget();
    // A splitter would take the holder for a pane of its own.
    while (place != window && (!(place->isEnabled() && place->isVisibleTo(window)) || qobject_cast<QSplitter *>(place)))
        place = place->parentWidget();
    // In the view of a scroll area's content, which the holder may mark whole.
    place = shownThrough(*place);
    QWidget *stoodIn = going.parentWidget();
    if (staysInPlace) {
        auto *standing = dynamic_cast<DSFocusHolder *>(focus);
        stoodIn = standing ? standing->stoodIn() : focus->parentWidget();
    }
    auto *holder = childOfType<DSFocusHolder>(*place);
    if (!holder)
        holder = new DSFocusHolder(place);
    if (holder != focus)
        QWidget::setTabOrder(focus, holder);
    holder->setFocus(Qt::OtherFocusReason);
    holder->standIn(owner, stoodIn);
    return holder;
}

void hold(QWidget &going, bool staysInPlace)
{
    if (QWidget *focus = focusInside(going))
        holdOutside(going, focus, focusOwner(focus), staysInPlace);
}

void giveBack(QWidget &back)
{
    auto *holder = dynamic_cast<DSFocusHolder *>(back.window()->focusWidget());
    QWidget *owner = holder ? holder->owner() : nullptr;
    // It had the focus when it went off, whether Tab or the application's code gave it.
    if (owner && (owner == &back || back.isAncestorOf(owner)) && owner->isEnabled()
        && owner->isVisibleTo(owner->window()))
        owner->setFocus(Qt::OtherFocusReason);
}

} // namespace

namespace DSFocusKeeper {

void setEnabled(QWidget &widget, bool enabled)
{
    if (!enabled)
        hold(widget, true);
    widget.setEnabled(enabled);
    if (enabled)
        giveBack(widget);
}

void setVisible(QWidget &widget, bool visible)
{
    if (!visible)
        hold(widget, false);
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
        holdOutside(leaving, focus, counterpart, false);
    else if (auto *holder = dynamic_cast<DSFocusHolder *>(focus))
        holder->standIn(counterpart, holder->stoodIn());
}

void hiding(QWidget &widget)
{
    hold(widget, false);
}

void greyed(QWidget &going, QWidget &focus)
{
    if (dynamic_cast<DSFocusHolder *>(going.window()->focusWidget()))
        return;
    holdOutside(going, &focus, focusOwner(&focus), true);
}

void turnedOn(QWidget &widget)
{
    giveBack(widget);
}

void pageShown(QWidget &page, QWidget *heldBefore)
{
    QWidget *focus = page.window()->focusWidget();
    if (focus && !dynamic_cast<DSFocusHolder *>(focus))
        return;
    // Back where the focus was: a page swapped out and in again at once keeps it on its
    // control, one left from a holder's place (a row scrolled away) has it back there.
    QWidget *back = heldBefore ? heldBefore : dynamic_cast<DSFocusHolder *>(page.focusWidget());
    if (back && page.isAncestorOf(back) && canTakeFocus(*back)) {
        back->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A splitter would take the holder for a pane of its own.
    QWidget *place = qobject_cast<QSplitter *>(&page) && page.parentWidget() ? page.parentWidget() : &page;
    auto *holder = childOfType<DSFocusHolder>(*place);
    if (!holder)
        holder = new DSFocusHolder(place);
    // Tab goes on from it to the page's first control: it stands right before what the page
    // holds in the tab chain, after the page itself when that takes the focus, else after
    // the last widget before the page that does (a widget without any focus policy takes no
    // place in the tab order).
    for (QWidget *before = &page; before && before != holder; before = before->previousInFocusChain()) {
        if (before->focusPolicy() != Qt::NoFocus) {
            QWidget::setTabOrder(before, holder);
            break;
        }
        if (before->previousInFocusChain() == &page)
            break;
    }
    holder->setFocus(Qt::OtherFocusReason);
    holder->standIn(nullptr, &page);
}

QWidget *standsFor(QWidget &focus)
{
    QWidget *owner = focusOwner(&focus);
    return owner ? owner : &focus;
}

void pressOnOwnReturnOnly(QPushButton &button)
{
    // Return while it has the focus presses it by the application's rule.
    button.setAutoDefault(false);
    button.setDefault(false);
}

void servesField(QAbstractButton &button, QWidget &field)
{
    const auto toField = [&field] {
        if (canTakeFocus(field) && !field.hasFocus())
            field.setFocus(Qt::OtherFocusReason);
    };
    // A press by the pointer, which leaves the focus where it was, maybe in another field; a
    // key's press holds the button down until the key is let go.
    QObject::connect(&button, &QAbstractButton::pressed, &field, [&button, toField] {
        if (!button.hasFocus())
            toField();
    });
    // After the button's own work, which may have turned it off with the focus on it.
    QObject::connect(&button, &QAbstractButton::clicked, &field, toField);
}

} // namespace DSFocusKeeper
