#pragma once

#include "DesignSystem/DSButtonStyle.h"

#include <QColor>
#include <functional>

// The icon buttons on a hovered trash row: the symbol in one colour of the theme, on a
// target larger than the symbol that lights up in that colour under the pointer.
class TrashRowButtonStyle : public DSButtonStyle {
public:
    // The side of the square the symbol is drawn in: its strokes fill about two thirds of
    // it, as large as a symbol beside text of 11 points.
    static constexpr qreal symbolSize = 15;

    // `color` is asked anew at every redraw, so the button follows a theme change.
    explicit TrashRowButtonStyle(std::function<QColor()> color) : m_color(std::move(color)) {}

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override;
    bool hoverState(bool pointerInside, bool enabled) const override { return pointerInside && enabled; }

private:
    std::function<QColor()> m_color;
};
