#include "Editor/TextViews/FocusTextView.h"

#include <QScrollBar>
#include <algorithm>

namespace {
constexpr int verticalInset = 8;
} // namespace

FocusTextView::FocusTextView(QWidget *parent) : LiveMarkdownTextView(LiveMarkdownStyler::Rules::FocusEditor, parent)
{
    setObjectName(QStringLiteral("zavelo.focusInput"));
    setAccessibleName(QStringLiteral("zavelo.focusInput"));
    setViewportMargins(0, verticalInset, 0, verticalInset);
    document()->setDocumentMargin(0);
    refreshTheme();
    connect(this, &QTextEdit::cursorPositionChanged, this, &FocusTextView::rememberSelection);
    connect(this, &QTextEdit::selectionChanged, this, &FocusTextView::rememberSelection);
}

void FocusTextView::rememberSelection()
{
    const TextRange range = selectedRange();
    if (range.length > 0)
        m_lastSelectedRange = range;
}

void FocusTextView::focusOutEvent(QFocusEvent *event)
{
    rememberSelection();
    LiveMarkdownTextView::focusOutEvent(event);
}

TextRange FocusTextView::commandTarget(const MarkdownEditCommand &command) const
{
    // A click on the toolbar leaves the view's caret and selection as they were, so they are
    // where the writer means; a selection made earlier is no target once the caret moved on.
    const TextRange selection = selectedRange();
    if (command.kind == MarkdownEditCommand::Kind::InsertBlock && selection.length > 0)
        return {selection.location, 0};
    return selection;
}

bool FocusTextView::applyFormatCommand(const MarkdownEditCommand &command)
{
    if (isComposing())
        return false;
    const TextRange target = commandTarget(command);
    const qsizetype length = markdownText().size();
    if (target.location < 0 || target.location > length || target.location + target.length > length)
        return false;
    const int scrollOffset = verticalScrollBar()->value();
    setSilent(true);
    setFocus(Qt::OtherFocusReason);
    applyMarkdownCommandTo(command, target);
    m_lastSelectedRange = selectedRange();
    setSilent(false);
    reportTextChange();
    // The command replaced the whole text; the reader stays where they were unless the
    // caret went out of sight.
    verticalScrollBar()->setValue(std::min(scrollOffset, verticalScrollBar()->maximum()));
    ensureCursorVisible();
    return true;
}

std::optional<QString> FocusTextView::selectedTextSnapshot() const
{
    const TextRange selection = selectedRange();
    const TextRange range = selection.length > 0 ? selection : m_lastSelectedRange;
    const QString text = markdownText();
    if (range.length < 1 || range.location + range.length > text.size())
        return std::nullopt;
    return text.mid(range.location, range.length);
}
