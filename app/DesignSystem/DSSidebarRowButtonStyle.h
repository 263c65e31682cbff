#pragma once

#include "DesignSystem/DSButtonStyle.h"

// The rows of the sidebar: the label unchanged, a soft rounded highlight under the pointer.
class DSSidebarRowButtonStyle : public DSButtonStyle {
public:
    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override;
    bool hoverState(bool pointerInside, bool) const override { return pointerInside; }
};
