#pragma once

#include <QString>
#include <optional>

// How tall the composer's editor is: its lines while it holds no visible text (at least
// 76), half the feed's height once it does (at least 160), a height dragged with the divider
// over both, and no fixed height in focus writing mode (it fills the window).
namespace ComposerEditorHeight {

// From the number of lines (1 to 8) of the text.
double automatic(const QString &text, double bodyFontSize);

struct Inputs {
    QString text;
    double bodyFontSize = 14;
    bool isInputExpanded = false;
    bool isFocusWritingMode = false;
    std::optional<double> customHeight;
    double containerHeight = 0;
};

std::optional<double> current(const Inputs &inputs);

} // namespace ComposerEditorHeight
