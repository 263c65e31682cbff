/*
 * Builds a button's look from its state: one fetched colour serves both symbol and tint, and
 * pressed (0.2) wins over hovered (0.12) because it is tested first.
 */
#include "Browser/Trash/TrashRowButtonStyle.h"

#include "DesignSystem/DSColors.h"

DS::ButtonAppearance TrashRowButtonStyle::appearance(const DS::ButtonState &state) const
{
    DS::ButtonAppearance look;
    const QColor color = m_color();
    look.foreground = color;
    look.padding = QMarginsF(3, 3, 3, 3);
    look.minimumSize = QSizeF(22, 22);
    look.cornerRadius = 6;
    if (state.pressed)
        look.background = DS::Colors::withOpacity(color, 0.2);
    else if (state.hovered)
        look.background = DS::Colors::withOpacity(color, 0.12);
    return look;
}
