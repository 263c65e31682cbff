/*
 * Measures and paints a card's shadow. Each function takes the style from CardShadowModifier for
 * the given hover state, so the reaches a caller reserves room with match what paint draws.
 */
#include "Editor/Card/CardShadowPixmap.h"

#include "DesignSystem/CardShadowModifier.h"
#include "DesignSystem/DSShadowPicture.h"

#include <algorithm>

namespace CardShadowPixmap {

qreal sideReach(bool hovered)
{
    return CardShadowModifier(hovered).shadow().radius;
}

qreal topReach(bool hovered)
{
    const DS::ShadowStyle &shadow = CardShadowModifier(hovered).shadow();
    // The shadow's offset takes from its reach above and adds to it below: radius 8 with y 2 would
    // reach 6 up and 10 down. An offset beyond the radius gives 0, not a negative reach.
    return std::max<qreal>(0, shadow.radius - shadow.y);
}

qreal bottomReach(bool hovered)
{
    const DS::ShadowStyle &shadow = CardShadowModifier(hovered).shadow();
    return shadow.radius + shadow.y;
}

void paint(QPainter &painter, const QRectF &card, bool hovered, qreal devicePixelRatio)
{
    DS::ShadowPicture::paint(painter, CardShadowModifier(hovered).shadow(), card, CardShadowModifier::cornerRadius,
                             devicePixelRatio);
}

} // namespace CardShadowPixmap
