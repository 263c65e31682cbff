#pragma once

#include "DesignSystem/DSShadow.h"

#include <QColor>

// The hover lift of memo cards: a deeper shadow, an accent outline, 0.8 % larger and
// 2 points higher while the pointer is over the card. It adds no animation of its own.
class CardShadowModifier {
public:
    explicit CardShadowModifier(bool isHovered) : m_isHovered(isHovered) {}

    static constexpr qreal cornerRadius = 10;

    const DS::ShadowStyle &shadow() const;
    QColor outlineColor() const;
    qreal outlineWidth() const { return m_isHovered ? 1.0 : 0.6; }
    qreal scale() const { return m_isHovered ? 1.008 : 1.0; }
    // Negative is upwards.
    qreal yOffset() const { return m_isHovered ? -2.0 : 0.0; }

private:
    bool m_isHovered;
};
