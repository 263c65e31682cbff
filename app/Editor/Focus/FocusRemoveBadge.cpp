/*
 * Draws the badge wholly from the widget's size and pressed state; clicks are reported by the base
 * class's own signal.
 */
#include "Editor/Focus/FocusRemoveBadge.h"

#include "DesignSystem/DSColors.h"

#include <QPainter>

FocusRemoveBadge::FocusRemoveBadge(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Clicking the badge leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void FocusRemoveBadge::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withOpacity(border(), 0.55), 0.6));
    painter.setBrush(withOpacity(elevatedBackground(), 0.96));
    painter.drawEllipse(disc);
    // At the hinted size of 16 the disc is 15 across, so an arm reaches 15 * 0.18 = 2.7 from the
    // centre each way.
    const qreal arm = disc.width() * 0.18;
    const QPointF centre = disc.center();
    painter.setPen(QPen(isDown() ? primaryText() : secondaryText(), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
}
