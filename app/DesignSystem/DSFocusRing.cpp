#include "DesignSystem/DSFocusRing.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// The room the ring takes outside the control, with a pixel for its smoothed edge.
const int ringMargin = int(std::ceil(DSFocusRing::width)) + 1;

// A scroll area's viewport: the ring goes no further up, as the page it shows clips it.
bool isViewport(const QWidget &widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

// A page that scrolls (a list, a row of chips), which shows no focus of its own; a text
// editor shows its caret instead.
bool isPage(const QWidget &widget)
{
    return qobject_cast<const QAbstractScrollArea *>(&widget) && !qobject_cast<const QTextEdit *>(&widget)
        && !qobject_cast<const QPlainTextEdit *>(&widget);
}

} // namespace

bool DSFocusRing::isShown(const QWidget &widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void DSFocusRing::paint(QPainter &painter, const QRectF &control, qreal radius, Qt::PenStyle style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(DS::Colors::withOpacity(DS::Colors::accent(), 0.6), width, style, Qt::FlatCap, Qt::RoundJoin);
    if (style != Qt::SolidLine)
        pen.setDashPattern({1.5, 1.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    painter.drawRoundedRect(control.adjusted(-half, -half, half, half), radius + half, radius + half);
    painter.restore();
}

qreal DSFocusRing::cornerRadius(const QWidget &control)
{
    // Never square: a ring with soft corners reads as a mark, not as a frame of the layout.
    constexpr qreal least = 4;
    if (const auto *button = qobject_cast<const DSButton *>(&control))
        return std::max(least, button->currentAppearance().cornerRadius);
    if (qobject_cast<const QCheckBox *>(&control) || qobject_cast<const QRadioButton *>(&control)
        || qobject_cast<const QComboBox *>(&control) || qobject_cast<const QAbstractSlider *>(&control))
        return least;
    // Push buttons and the application's own buttons round their corners by 6.
    return 6;
}

DSFocusRing::DSFocusRing(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zavelo.focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

bool DSFocusRing::rings(const QWidget &control)
{
    // A picker and a slider show no focus of their own either; a page's scroll bar never
    // takes it.
    return qobject_cast<const QAbstractButton *>(&control) || qobject_cast<const QComboBox *>(&control)
        || (qobject_cast<const QAbstractSlider *>(&control) && !qobject_cast<const QScrollBar *>(&control))
        || isPage(control);
}

void DSFocusRing::follow(QWidget *control)
{
    if (!control || !rings(*control) || control->isWindow() || !control->isVisible() || !isShown(*control)) {
        stopWatching();
        m_control = nullptr;
        hide();
        return;
    }
    if (m_control != control) {
        stopWatching();
        m_control = control;
    }
    place();
}

void DSFocusRing::place()
{
    QWidget *control = m_control;
    if (!control)
        return;
    // A page's ring lies inside it: it often fills its column to the window's edges.
    const int margin = isPage(*control) ? 0 : ringMargin;
    QRect ring = control->rect().adjusted(-margin, -margin, margin, margin);
    QList<QPointer<QWidget>> watched{control};
    QWidget *host = control->parentWidget();
    QPoint offset = control->pos();
    // A splitter would take the ring for a pane of its own.
    while (!host->isWindow() && !isViewport(*host)
           && (qobject_cast<QSplitter *>(host) || !host->rect().contains(ring.translated(offset)))) {
        watched.append(host);
        offset += host->pos();
        host = host->parentWidget();
    }
    // A control as wide as the page it scrolls in (a row of a list) leaves no room beside it
    // that the page shows: its ring lies just inside its outline, whole.
    const QRect placed = control->rect().translated(offset);
    m_inside = margin > 0 && isViewport(*host) && placed.left() <= 0 && placed.right() >= host->width() - 1;
    if (m_inside)
        ring = control->rect();
    if (watched != m_watched) {
        stopWatching();
        m_watched = watched;
        for (const QPointer<QWidget> &widget : std::as_const(m_watched))
            widget->installEventFilter(this);
    }
    if (parentWidget() != host)
        setParent(host);
    setGeometry(ring.translated(offset));
    raise();
    show();
    update();
}

void DSFocusRing::stopWatching()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched))
        if (widget)
            widget->removeEventFilter(this);
    m_watched.clear();
}

bool DSFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange: place(); break;
    case QEvent::Hide: hide(); break;
    case QEvent::Show: follow(m_control); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void DSFocusRing::paintEvent(QPaintEvent *)
{
    if (!m_control)
        return;
    QPainter painter(this);
    if (isPage(*m_control) || m_inside) {
        const qreal inset = width;
        paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius(*m_control));
        return;
    }
    const QRectF control(QPointF(ringMargin, ringMargin), QSizeF(m_control->size()));
    paint(painter, control, cornerRadius(*m_control));
}
