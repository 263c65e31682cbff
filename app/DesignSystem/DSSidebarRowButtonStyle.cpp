/*
 * Starts from the default look and adds a corner radius and a background tint; a press outranks
 * hovering, and otherwise the default background stays.
 */
#include "DesignSystem/DSSidebarRowButtonStyle.h"

#include "DesignSystem/DSColors.h"

DS::ButtonAppearance DSSidebarRowButtonStyle::appearance(const DS::ButtonState &state) const
{
    DS::ButtonAppearance look;
    look.cornerRadius = 10;
    if (state.pressed)
        look.background = DS::Colors::withOpacity(DS::Colors::accent(), 0.14);
    else if (state.hovered)
        look.background = DS::Colors::withOpacity(DS::Colors::primaryText(), 0.06);
    return look;
}
