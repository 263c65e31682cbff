#pragma once

// The design system in one include: themes and palettes, named colours, fonts, shadows,
// animations, callout and tag colours, bundled symbols.
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSCalloutColors.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSShadow.h"
#include "DesignSystem/DSTagColor.h"
#include "DesignSystem/DSTheme.h"
