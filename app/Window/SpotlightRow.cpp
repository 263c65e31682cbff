/*
 * Gives a list row its selection state, its painting order and its pointer and focus signals,
 * while subclasses supply the background, the padding and the content.
 */
#include "Window/SpotlightRow.h"

#include <QFocusEvent>
#include <QPainter>

SpotlightRow::SpotlightRow(QWidget *parent) : QAbstractButton(parent)
{
    // By Tab alone: a click leaves the focus in the query field.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SpotlightRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void SpotlightRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), background(m_selected));
    paintContent(painter, rect().marginsRemoved(padding()));
}

void SpotlightRow::enterEvent(QEnterEvent *event)
{
    Q_EMIT hovered();
    QAbstractButton::enterEvent(event);
}

void SpotlightRow::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // Sent after the base class has handled the event; by then the window already names this row
    // as its focus widget.
    Q_EMIT focused();
}
