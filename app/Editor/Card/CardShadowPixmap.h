#pragma once

#include <QRectF>

class QPainter;

// The memo cards' shadow, drawn from one small picture per hover state and pixel ratio
// that every card shares: its corners are drawn as they are and its edges stretched, so a
// card of any size costs nine image draws instead of a blur or a graphics effect.
namespace CardShadowPixmap {

// Paints the shadow of a card whose rounded shape is `card`, around and under it.
void paint(QPainter &painter, const QRectF &card, bool hovered, qreal devicePixelRatio);

// How far the shadow reaches beyond the card: left and right, above, below.
qreal sideReach(bool hovered);
qreal topReach(bool hovered);
qreal bottomReach(bool hovered);

} // namespace CardShadowPixmap
