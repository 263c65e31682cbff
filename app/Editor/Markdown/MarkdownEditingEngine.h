#pragma once

#include "Editor/Markdown/MarkdownEditCommand.h"
#include "Editor/Markdown/MarkdownEditResult.h"

#include <optional>

// The text transforms every Markdown editor applies: formatting commands, list
// continuation on Return, and indenting on Tab / Shift-Tab. Pure functions of the whole
// text and the selection (UTF-16 offsets; a location of TextRange::notFound means the end
// of the text); the editors put the result in as one undoable replacement.
namespace MarkdownEditingEngine {

MarkdownEditResult apply(const MarkdownEditCommand &command, const QString &text, TextRange selectedRange);

// Return: nothing when Return is not a list case (the editor then inserts an ordinary line
// break); otherwise the list is continued, or an empty item is cleared to end the list.
std::optional<MarkdownEditResult> applyNewline(const QString &text, TextRange selectedRange);

// Tab (outdent false) and Shift-Tab (outdent true) over the lines the selection touches.
MarkdownEditResult indentSelection(const QString &text, TextRange selectedRange, bool outdent);

// The range of the whole lines `range` touches, each with its line break.
TextRange lineRange(const QString &text, TextRange range);

} // namespace MarkdownEditingEngine
