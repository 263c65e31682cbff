/*
 * Colours a DSPopoverPanel from the theme, places it against the anchor it was built with, and
 * turns its hiding into a closed() signal.
 */
#include "Editor/DayFeed/ComposerPopover.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSPopupPlacement.h"
#include "DesignSystem/DSThemeChange.h"

ComposerPopover::ComposerPopover(QWidget *anchor) : DSPopoverPanel(anchor, &DS::Colors::border, 0.8), m_anchor(anchor)
{
    DSThemeChange::setColor(*this, QPalette::Window, &DS::Colors::elevatedBackground);
    DSThemeChange::setColor(*this, QPalette::WindowText, &DS::Colors::primaryText);
}

void ComposerPopover::showAtAnchor()
{
    DSPopupPlacement::show(*this, *m_anchor, {});
}

void ComposerPopover::hideEvent(QHideEvent *event)
{
    DSPopoverPanel::hideEvent(event);
    // Hiding the panel from code emits this too, not just a click outside.
    Q_EMIT closed();
}
