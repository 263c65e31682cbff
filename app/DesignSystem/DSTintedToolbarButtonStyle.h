#pragma once

#include "DesignSystem/DSToolbarButtonStyle.h"

#include <QColor>
#include <functional>

// The toolbar look with a label colour the owner decides at paint time (a button drawn in
// the accent colour while its panel is open, a delete button in the secondary colour).
class DSTintedToolbarButtonStyle : public DSToolbarButtonStyle {
public:
    explicit DSTintedToolbarButtonStyle(std::function<QColor()> tint) : m_tint(std::move(tint)) {}

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look = DSToolbarButtonStyle::appearance(state);
        if (state.enabled)
            look.foreground = m_tint();
        return look;
    }

private:
    std::function<QColor()> m_tint;
};
