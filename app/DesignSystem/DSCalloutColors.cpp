/*
 * Copies five palette colours once, in the member order of CalloutColors, so a later theme change
 * leaves them alone.
 */
#include "DesignSystem/DSCalloutColors.h"

#include "DesignSystem/DSTheme.h"

namespace DS {

const CalloutColors &CalloutColors::shared()
{
    static const CalloutColors colors = [] {
        const Palette &palette = Theme::current().palette();
        return CalloutColors{palette.accent, palette.success, palette.info, palette.warning, palette.error};
    }();
    return colors;
}

} // namespace DS
