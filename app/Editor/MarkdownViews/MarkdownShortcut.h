#pragma once

#include "Editor/Markdown/MarkdownEditCommand.h"

#include <Qt>
#include <optional>

class QKeyEvent;

// The formatting shortcuts of the Markdown editors: a key with exactly Ctrl (bold, italic,
// link, inline code) or exactly Ctrl+Alt (headings 1 to 3, numbered and bulleted list).
// Any further modifier, the keypad flag included, makes the key no shortcut.
namespace MarkdownShortcut {

std::optional<MarkdownEditCommand> command(int key, Qt::KeyboardModifiers modifiers);
std::optional<MarkdownEditCommand> command(const QKeyEvent &event);

} // namespace MarkdownShortcut
