#pragma once

#include "DesignSystem/DSButtonStyle.h"

// The main action of a dialog or panel: white text on the accent colour. No hover effect.
class DSPrimaryButtonStyle : public DSButtonStyle {
public:
    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override;
    bool hoverState(bool, bool) const override { return false; }
};
