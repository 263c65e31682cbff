#include "DesignSystem/DSFocusKeeper.h"

#include "DesignSystem/DSFocusRing.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

namespace {

// Stands in a control's place in the tab chain while the control is off or gone. After
// keyboard navigation it shows the focus there: the ring around the control while that is
// greyed, dashed where the control stood once it is hidden or gone.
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

    // Stands for `owner` (none: for no control any more) in the place of `standing`, the
    // control that held the focus.
    void standIn(QWidget *owner, const QWidget &standing)
    {
        if (m_owner != owner) {
            if (m_owner)
                m_owner->removeEventFilter(this);
            m_owner = owner;
            if (owner)
                owner->installEventFilter(this);
        }
        if (&standing != this) {
            m_stood = mappedHere(standing);
            m_radius = DSFocusRing::cornerRadius(standing);
        }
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

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: fit(); break;
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!DSFocusRing::isShown(*this))
            return;
        QPainter painter(this);
        const QRectF control = QRectF(rect()).adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom);
        const bool onOwner = m_owner && m_ownerShown;
        DSFocusRing::paint(painter, control, onOwner ? DSFocusRing::cornerRadius(*m_owner) : m_radius,
                           onOwner ? Qt::SolidLine : Qt::DashLine);
    }

private:
    static constexpr int ringRoom = int(DSFocusRing::width) + 1;

    QRect mappedHere(const QWidget &control) const
    {
        const QWidget *place = parentWidget();
        return QRect(place->mapFromGlobal(control.mapToGlobal(QPoint(0, 0))), control.size());
    }

    // Over the owner while it shows, else where the control stood.
    void fit()
    {
        m_ownerShown = m_owner && m_owner->isVisible();
        const QRect control = m_ownerShown ? mappedHere(*m_owner) : m_stood;
        setGeometry(control.adjusted(-ringRoom, -ringRoom, ringRoom, ringRoom));
        raise();
        update();
    }

    QPointer<QWidget> m_owner;
    QRect m_stood;
    qreal m_radius = 0;
    bool m_ownerShown = false;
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
DSFocusHolder *holdOutside(QWidget &going, QWidget *focus, QWidget *owner)
{
    QWidget *window = going.window();
    if (&going == window)
        return nullptr;
    QWidget *place = going.parentWidget();
    // A splitter would take the holder for a pane of its own.
    while (place != window && (!(place->isEnabled() && place->isVisibleTo(window)) || qobject_cast<QSplitter *>(place)))
        place = place->parentWidget();
    auto *holder = childOfType<DSFocusHolder>(*place);
    if (!holder)
        holder = new DSFocusHolder(place);
    holder->standIn(owner, *focus);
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
    QWidget *owner = holder ? holder->owner() : nullptr;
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
        holder->standIn(counterpart, *holder);
}

void pressOnOwnReturnOnly(QPushButton &button)
{
    // Return while it has the focus presses it by the application's rule.
    button.setAutoDefault(false);
    button.setDefault(false);
}

void servesField(QAbstractButton &button, QWidget &field)
{
    // Tab still reaches it; a click leaves the focus where it is.
    button.setFocusPolicy(Qt::TabFocus);
    const auto toField = [&field] {
        if (canTakeFocus(field) && !field.hasFocus())
            field.setFocus(Qt::OtherFocusReason);
    };
    // A press by the pointer, for which an ancestor that takes clicks (a scroll area) may
    // have taken the focus; a key's press holds the button down until the key is let go.
    QObject::connect(&button, &QAbstractButton::pressed, &field, [&button, toField] {
        if (!button.hasFocus())
            toField();
    });
    // After the button's own work, which may have turned it off with the focus on it.
    QObject::connect(&button, &QAbstractButton::clicked, &field, toField);
}

} // namespace DSFocusKeeper
