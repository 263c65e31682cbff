#include "Window/SpotlightRow.h"

#include <QMouseEvent>
#include <QPainter>

SpotlightRow::SpotlightRow(QWidget *parent) : QWidget(parent)
{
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
    QWidget::enterEvent(event);
}

void SpotlightRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}
