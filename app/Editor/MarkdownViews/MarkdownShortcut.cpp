/*
 * Looks a key up in one of two tables, chosen by the modifiers held, and answers nullopt for
 * whatever is in neither. The event overload only unpacks the key and modifiers.
 */
#include "Editor/MarkdownViews/MarkdownShortcut.h"

#include <QKeyEvent>

namespace MarkdownShortcut {

std::optional<MarkdownEditCommand> command(int key, Qt::KeyboardModifiers modifiers)
{
    // Compared as a whole rather than bit by bit: Ctrl+Shift+B must not pass for bold, nor
    // Ctrl+Alt+1 end in this table.
    if (modifiers == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_B: return MarkdownEditCommand::bold();
        case Qt::Key_I: return MarkdownEditCommand::italic();
        case Qt::Key_K: return MarkdownEditCommand::link();
        case Qt::Key_QuoteLeft: return MarkdownEditCommand::inlineCode();
        default: return std::nullopt;
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::AltModifier)) {
        switch (key) {
        case Qt::Key_1: return MarkdownEditCommand::heading(1);
        case Qt::Key_2: return MarkdownEditCommand::heading(2);
        case Qt::Key_3: return MarkdownEditCommand::heading(3);
        case Qt::Key_7: return MarkdownEditCommand::orderedList();
        case Qt::Key_8: return MarkdownEditCommand::unorderedList();
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<MarkdownEditCommand> command(const QKeyEvent &event)
{
    return command(event.key(), event.modifiers());
}

} // namespace MarkdownShortcut
