/*
 * Turns the hover flag into a card's shadow and outline colour.
 */
#include "DesignSystem/CardShadowModifier.h"

#include "DesignSystem/DSColors.h"

const DS::ShadowStyle &CardShadowModifier::shadow() const
{
    // Returned by reference, so neither branch may yield a temporary.
    return m_isHovered ? DS::Shadow::cardHover() : DS::Shadow::card();
}

QColor CardShadowModifier::outlineColor() const
{
    return m_isHovered ? DS::Colors::withOpacity(DS::Colors::accent(), 0.18)
                       : DS::Colors::withOpacity(DS::Colors::border(), 0.75);
}
