#pragma once

#include "DesignSystem/DSButtonStyle.h"

// The framed text buttons of the batch toolbar: a label of 12 points on a control-coloured
// rounded background; the destructive one in the error colour.
class BorderedButtonStyle : public DSButtonStyle {
public:
    explicit BorderedButtonStyle(bool destructive = false) : m_destructive(destructive) {}

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override;
    bool hoverState(bool pointerInside, bool enabled) const override { return pointerInside && enabled; }

private:
    bool m_destructive;
};
