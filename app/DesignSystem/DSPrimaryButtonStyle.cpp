/*
 * Builds the look from the button's state: disabling halves the fill's opacity while the text
 * stays fully white, and pressing sets the look's opacity to 0.85.
 */
#include "DesignSystem/DSPrimaryButtonStyle.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

DS::ButtonAppearance DSPrimaryButtonStyle::appearance(const DS::ButtonState &state) const
{
    DS::ButtonAppearance look;
    look.font = DS::Fonts::ui(13, QFont::Medium);
    look.foreground = QColor(Qt::white);
    look.padding = QMarginsF(14, 6, 14, 6);
    look.cornerRadius = 8;
    look.background = DS::Colors::withOpacity(m_fill(), state.enabled ? 1.0 : 0.5);
    look.opacity = state.pressed ? 0.85 : 1.0;
    return look;
}
