#pragma once

#include <QRectF>

class QPainter;

// The memo cards' shadow in either hover state, drawn from the shadow pictures every card
// shares.
namespace CardShadowPixmap {

// Paints the shadow of a card whose rounded shape is `card`, around and under it.
void paint(QPainter &painter, const QRectF &card, bool hovered, qreal devicePixelRatio);

// How far the shadow reaches beyond the card: left and right, above, below.
qreal sideReach(bool hovered);
qreal topReach(bool hovered);
qreal bottomReach(bool hovered);

} // namespace CardShadowPixmap
