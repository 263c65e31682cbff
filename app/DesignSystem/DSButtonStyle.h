#pragma once

#include "DesignSystem/DSButtonAppearance.h"

// A look shared by buttons across the application, resolved from the current theme each
// time a button is drawn.
class DSButtonStyle {
public:
    virtual ~DSButtonStyle() = default;

    virtual DS::ButtonAppearance appearance(const DS::ButtonState &state) const = 0;
    // Whether the button counts as hovered with the pointer inside (or not) in this state.
    virtual bool hoverState(bool pointerInside, bool enabled) const = 0;
};
