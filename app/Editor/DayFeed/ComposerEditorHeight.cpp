/*
 * Picks the editor's height by fixed precedence: focus mode, dragged height, expanded input, then
 * line count.
 */
#include "Editor/DayFeed/ComposerEditorHeight.h"

#include "Editor/DayFeed/ComposerLineBreaks.h"
#include "Editor/DayFeed/ComposerResizeDrag.h"

#include <algorithm>

namespace ComposerEditorHeight {

double automatic(const QString &text, double bodyFontSize)
{
    constexpr int mostLines = 8;
    // Lines are one more than breaks, so counting up to 7 breaks caps the height at 8 lines.
    const int lines = ComposerLineBreaks::countUpTo(text, mostLines - 1) + 1;
    return std::max(ComposerResizeDrag::lineHeightFor(bodyFontSize) * lines + 28, ComposerResizeDrag::minHeight);
}

std::optional<double> current(const Inputs &inputs)
{
    if (inputs.isFocusWritingMode)
        return std::nullopt;
    if (inputs.customHeight)
        return *inputs.customHeight;
    // A feed 500 high gives 250, one 300 high gives 160.
    if (inputs.isInputExpanded)
        return std::max(inputs.containerHeight / 2, 160.0);
    return automatic(inputs.text, inputs.bodyFontSize);
}

} // namespace ComposerEditorHeight
