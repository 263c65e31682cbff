#include "DesignSystem/DSPopoverPanel.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSPopupBody.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <utility>

DSPopoverPanel::DSPopoverPanel(QWidget *parent, std::function<QColor()> border, qreal borderWidth)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_border(std::move(border)), m_borderWidth(borderWidth),
      m_body(DSPopupBody::fill(*this))
{
}

void DSPopoverPanel::shapeWindow()
{
    if (!isWindow()) {
        clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void DSPopoverPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    shapeWindow();
}

void DSPopoverPanel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // Laid into a widget or made a window again.
    if (event->type() == QEvent::ParentChange)
        shapeWindow();
}

void DSPopoverPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    const QColor border = m_border();
    if (isWindow()) {
        // The mask's whole pixels reach a little beyond the drawn outline at the corners: they
        // take the outline's colour over the panel's, never a see-through one.
        painter.fillRect(rect(), DS::Colors::elevatedBackground());
        QPainterPath beyond;
        beyond.addRect(QRectF(rect()));
        painter.fillPath(beyond.subtracted(shape), border);
    }
    painter.fillPath(shape, DS::Colors::elevatedBackground());
    painter.setPen(QPen(border, m_borderWidth));
    painter.drawPath(shape);
}
