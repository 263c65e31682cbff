#pragma once

#include <QColor>

class QGraphicsDropShadowEffect;
class QObject;
class QPainter;
class QRectF;

namespace DS {

// A drop shadow straight below its view: colour, blur radius and vertical offset in points.
struct ShadowStyle {
    QColor color;
    qreal radius = 0;
    qreal y = 0;

    bool operator==(const ShadowStyle &other) const = default;

    // A drop-shadow effect drawing this style, owned by `parent`.
    QGraphicsDropShadowEffect *makeEffect(QObject *parent = nullptr) const;
    // Paints this shadow for a rounded rectangle, for a view that lies inside another
    // graphics effect: Qt does not reliably draw one effect nested in another.
    void paint(QPainter &painter, const QRectF &shape, qreal cornerRadius) const;
};

// The five shadows, all black.
namespace Shadow {
const ShadowStyle &card();
const ShadowStyle &cardHover();
const ShadowStyle &dropdown();
const ShadowStyle &elevated();
const ShadowStyle &toast();
} // namespace Shadow

} // namespace DS
