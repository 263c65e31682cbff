/*
 * Turns a button's state into its look: the state changes only the background and the opacity, the
 * destructive flag only the foreground.
 */
#include "Editor/DayFeed/BorderedButtonStyle.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

using DS::Colors::withOpacity;

DS::ButtonAppearance BorderedButtonStyle::appearance(const DS::ButtonState &state) const
{
    DS::ButtonAppearance look;
    look.font = DS::Fonts::ui(12, QFont::Medium);
    look.foreground = m_destructive ? DS::Colors::error() : DS::Colors::primaryText();
    look.padding = QMarginsF(10, 4, 10, 4);
    look.minimumSize = QSizeF(24, 24);
    look.cornerRadius = 6;
    // Pressed is tested first because a pressed button is usually hovered too; the border colour
    // deepens from 0.45 to 0.7 to 0.9.
    if (state.pressed)
        look.background = withOpacity(DS::Colors::border(), 0.9);
    else if (state.hovered)
        look.background = withOpacity(DS::Colors::border(), 0.7);
    else
        look.background = withOpacity(DS::Colors::border(), 0.45);
    look.opacity = state.enabled ? 1.0 : 0.48;
    return look;
}
