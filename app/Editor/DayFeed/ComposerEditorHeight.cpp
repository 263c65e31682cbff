#include "Editor/DayFeed/ComposerEditorHeight.h"

#include "Editor/DayFeed/ComposerResizeDrag.h"

#include <algorithm>

namespace ComposerEditorHeight {

namespace {

bool isLineBreak(QChar character)
{
    switch (character.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

} // namespace

double automatic(const QString &text, double bodyFontSize)
{
    // "\r\n" is one break.
    const auto breaks = std::count_if(text.cbegin(), text.cend(), isLineBreak) - text.count(QStringLiteral("\r\n"));
    const int lines = std::clamp(static_cast<int>(breaks) + 1, 1, 8);
    return std::max(ComposerResizeDrag::lineHeightFor(bodyFontSize) * lines + 28, ComposerResizeDrag::minHeight);
}

std::optional<double> current(const Inputs &inputs)
{
    if (inputs.isFocusWritingMode)
        return std::nullopt;
    if (inputs.customHeight)
        return *inputs.customHeight;
    if (inputs.isInputExpanded)
        return std::max(inputs.containerHeight / 2, 160.0);
    return automatic(inputs.text, inputs.bodyFontSize);
}

} // namespace ComposerEditorHeight
