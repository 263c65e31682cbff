#pragma once

#include "Editor/Markdown/LiveMarkdownStyle.h"

// Live styling of the text editors type into: tags, bold, italic, inline code, and colour
// and font-size spans. Later rules win where they overlap.
namespace LiveMarkdownStyler {

enum class Rules {
    QuickInput, // bold from the shared bold spans; colour spans change the colour only
    FocusEditor, // bold within one line; colour spans are also medium weight
};

// Runs covering the whole text, in order, neighbours always differing. Font-size spans
// are held within the sizes the renderer draws.
QList<LiveMarkdownStyleRun> runs(const QString &text, Rules rules);

} // namespace LiveMarkdownStyler
