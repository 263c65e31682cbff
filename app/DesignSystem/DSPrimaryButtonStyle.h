#pragma once

#include "DesignSystem/DSButtonStyle.h"
#include "DesignSystem/DSColors.h"

// The main action of a dialog or panel: white text on the accent colour (or on another
// colour of the theme, the error colour for a destructive action). No hover effect.
class DSPrimaryButtonStyle : public DSButtonStyle {
public:
    // `fill` is asked at every redraw, so the button follows a theme change.
    explicit DSPrimaryButtonStyle(QColor (*fill)() = &DS::Colors::accent) : m_fill(fill) {}

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override;
    bool hoverState(bool, bool) const override { return false; }

private:
    QColor (*m_fill)();
};
