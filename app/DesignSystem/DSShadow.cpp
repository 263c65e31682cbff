#include "DesignSystem/DSShadow.h"

#include "DesignSystem/DSColors.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace DS {

QGraphicsDropShadowEffect *ShadowStyle::makeEffect(QObject *parent) const
{
    auto *effect = new QGraphicsDropShadowEffect(parent);
    effect->setColor(color);
    // The effect blurs over a radius about twice as wide as the design's soft shadow.
    effect->setBlurRadius(radius * 2);
    effect->setOffset(0, y);
    return effect;
}

void ShadowStyle::paint(QPainter &painter, const QRectF &shape, qreal cornerRadius) const
{
    // Translucent rounded rectangles, one point larger each, stack up to half the colour at
    // the shape's edge (where a blur has half its strength) and fade out over the radius.
    const int layers = std::max(1, int(std::ceil(radius)));
    QColor layerColor = color;
    layerColor.setAlphaF(color.alphaF() / (2 * layers));
    const QRectF base = shape.translated(0, y);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layerColor);
    for (int layer = 1; layer <= layers; ++layer) {
        const qreal grow = radius * layer / layers;
        painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
    }
    painter.restore();
}

namespace Shadow {
namespace {
ShadowStyle black(qreal opacity, qreal radius, qreal y)
{
    return ShadowStyle{Colors::withOpacity(Qt::black, opacity), radius, y};
}
} // namespace

const ShadowStyle &card()
{
    static const ShadowStyle style = black(0.05, 3, 1);
    return style;
}

const ShadowStyle &cardHover()
{
    static const ShadowStyle style = black(0.1, 8, 3);
    return style;
}

const ShadowStyle &dropdown()
{
    static const ShadowStyle style = black(0.12, 10, 5);
    return style;
}

const ShadowStyle &elevated()
{
    static const ShadowStyle style = black(0.15, 16, 6);
    return style;
}

const ShadowStyle &toast()
{
    static const ShadowStyle style = black(0.18, 12, 4);
    return style;
}

} // namespace Shadow
} // namespace DS
