#pragma once

#include "DesignSystem/DSButtonStyle.h"

#include <QColor>
#include <functional>

// A borderless button that draws only its label, in one colour of the current theme (the
// clear buttons of the search fields). No background, no hover effect.
class DSPlainButtonStyle : public DSButtonStyle {
public:
    // `color` is asked anew at every redraw, so the label follows a theme change.
    explicit DSPlainButtonStyle(std::function<QColor()> color) : m_color(std::move(color)) {}

    DS::ButtonAppearance appearance(const DS::ButtonState &) const override
    {
        DS::ButtonAppearance look;
        look.foreground = m_color();
        return look;
    }
    bool hoverState(bool, bool) const override { return false; }

private:
    std::function<QColor()> m_color;
};
