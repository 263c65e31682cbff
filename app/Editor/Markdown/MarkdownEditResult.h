#pragma once

#include "Editor/Markdown/TextRange.h"

#include <QString>

// What an editing command gives back: the complete new text and the selection to set once
// the text is in (UTF-16 offsets).
struct MarkdownEditResult {
    QString text;
    TextRange selectedRange;

    friend bool operator==(const MarkdownEditResult &, const MarkdownEditResult &) = default;
};
