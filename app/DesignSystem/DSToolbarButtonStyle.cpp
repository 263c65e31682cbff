/*
 * Builds a toolbar button's look from its state and the active flag, on fixed metrics. Being
 * disabled is tested first for both label and background, so a disabled button shows no accent
 * even when active.
 */
#include "DesignSystem/DSToolbarButtonStyle.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

using DS::Colors::withOpacity;

DS::ButtonAppearance DSToolbarButtonStyle::appearance(const DS::ButtonState &state) const
{
    DS::ButtonAppearance look;
    look.font = DS::Fonts::ui(13, QFont::Normal);
    // Pressing or hovering leaves the label colour alone; only the background answers. An active
    // button keeps its 0.16 tint under the pointer and deepens to 0.18 when pressed.
    if (!state.enabled)
        look.foreground = withOpacity(DS::Colors::tertiaryText(), 0.45);
    else
        look.foreground = m_isActive ? DS::Colors::accent() : DS::Colors::secondaryText();
    look.minimumSize = QSizeF(24, 24);
    look.padding = QMarginsF(2, 2, 2, 2);
    look.cornerRadius = 8;
    // The first rule that holds wins.
    if (!state.enabled)
        look.background = withOpacity(DS::Colors::elevatedBackground(), 0.32);
    else if (state.pressed)
        look.background = withOpacity(DS::Colors::accent(), 0.18);
    else if (m_isActive)
        look.background = withOpacity(DS::Colors::accent(), 0.16);
    else if (state.hovered)
        look.background = withOpacity(DS::Colors::accent(), 0.12);
    look.opacity = state.enabled ? 1.0 : disabledOpacity;
    return look;
}
