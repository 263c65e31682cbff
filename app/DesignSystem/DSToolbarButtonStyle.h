#pragma once

#include "DesignSystem/DSButtonStyle.h"

// The small icon buttons of toolbars. An active button (a panel it opens is showing) is
// drawn in the accent colour; a disabled one never shows hover.
class DSToolbarButtonStyle : public DSButtonStyle {
public:
    // How opaque a disabled button draws.
    static constexpr qreal disabledOpacity = 0.48;

    explicit DSToolbarButtonStyle(bool isActive = false) : m_isActive(isActive) {}

    bool isActive() const { return m_isActive; }
    void setActive(bool active) { m_isActive = active; }

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override;
    bool hoverState(bool pointerInside, bool enabled) const override { return pointerInside && enabled; }

private:
    bool m_isActive;
};
