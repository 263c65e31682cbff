#pragma once

#include "Editor/Markdown/TextRange.h"

// One stretch of a bold span as the editors' inline preview draws it: a "**" marker drawn
// hidden, or the content drawn bold.
struct MarkdownInlinePreviewRange {
    enum class Kind { HiddenMarker, BoldContent };

    Kind kind = Kind::HiddenMarker;
    TextRange range;

    friend bool operator==(const MarkdownInlinePreviewRange &, const MarkdownInlinePreviewRange &) = default;
};
