/*
 * Fixes the font and colour handed to PlainLabel and adds no behaviour of its own.
 */
#include "Editor/Focus/FocusSectionTitle.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

FocusSectionTitle::FocusSectionTitle(const QString &title, QWidget *parent)
    : PlainLabel(title, DS::Fonts::ui(11, QFont::DemiBold), &DS::Colors::tertiaryText, parent)
{
}
