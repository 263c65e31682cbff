#include "Editor/MarkdownViews/MarkdownCommandTextView.h"

#include "Editor/Markdown/MarkdownEditingEngine.h"
#include "Editor/MarkdownViews/MarkdownShortcut.h"

#include <QKeyEvent>
#include <QTextBlock>

namespace {

bool isReturn(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // Shift+Return would put a line separator into the text: it is a Return like any other.
    const Qt::KeyboardModifiers rest = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return rest == Qt::NoModifier;
}

// The stretch of `text` that differs from `replacement`: what lies between their common
// start and common end, never parting a surrogate pair.
TextRange differingRange(const QString &text, const QString &replacement)
{
    const qsizetype shorter = qMin(text.size(), replacement.size());
    qsizetype start = 0;
    while (start < shorter && text.at(start) == replacement.at(start))
        ++start;
    if (start > 0 && start < text.size() && text.at(start - 1).isHighSurrogate())
        --start;
    qsizetype end = 0;
    while (end < shorter - start && text.at(text.size() - 1 - end) == replacement.at(replacement.size() - 1 - end))
        ++end;
    if (end > 0 && end < text.size() - start && text.at(text.size() - end).isLowSurrogate())
        --end;
    return {start, text.size() - start - end};
}

} // namespace

MarkdownCommandTextView::MarkdownCommandTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(false);
}

QString MarkdownCommandTextView::markdownText() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void MarkdownCommandTextView::setMarkdownText(const QString &text)
{
    setPlainText(text);
}

TextRange MarkdownCommandTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void MarkdownCommandTextView::setSelectedRange(TextRange range)
{
    const qsizetype length = markdownText().size();
    const qsizetype start = range.location == TextRange::notFound ? length : qMin(range.location, length);
    const qsizetype end = qMin(start + range.length, length);
    QTextCursor cursor(document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool MarkdownCommandTextView::applyMarkdownCommand(const MarkdownEditCommand &command)
{
    apply(MarkdownEditingEngine::apply(command, markdownText(), selectedRange()));
    return true;
}

void MarkdownCommandTextView::insertSnippet(const QString &snippet)
{
    const qsizetype length = markdownText().size();
    const TextRange selection = selectedRange();
    TextRange target{length, 0};
    if (selection.location != TextRange::notFound && selection.location <= length && selection.end() <= length)
        target = selection;
    if (!shouldChangeText(target, snippet))
        return;
    QTextCursor cursor(document());
    cursor.setPosition(int(target.location));
    cursor.setPosition(int(target.end()), QTextCursor::KeepAnchor);
    cursor.insertText(snippet);
    setSelectedRange({target.location + snippet.size(), 0});
}

void MarkdownCommandTextView::replaceText(QTextCursor &cursor, const QString &text, const QString &replacement)
{
    // Only where the two differ does the document change: the rest keeps its styling and
    // layout, however long the text.
    const TextRange changed = differingRange(text, replacement);
    cursor.setPosition(int(changed.location));
    cursor.setPosition(int(changed.end()), QTextCursor::KeepAnchor);
    cursor.insertText(replacement.mid(changed.location, replacement.size() - (text.size() - changed.length)));
}

bool MarkdownCommandTextView::shouldChangeText(TextRange, const QString &) const
{
    return !isReadOnly();
}

bool MarkdownCommandTextView::event(QEvent *event)
{
    // The window's own shortcuts (Ctrl+K opens the search palette) must not take the
    // editor's keys while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (MarkdownShortcut::command(*key)) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void MarkdownCommandTextView::keyPressEvent(QKeyEvent *event)
{
    if (handleMarkdownShortcut(event))
        return;
    if (isReturn(*event)) {
        insertNewline();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        indentSelection(false);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backtab && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
        indentSelection(true);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool MarkdownCommandTextView::handleMarkdownShortcut(QKeyEvent *event)
{
    const std::optional<MarkdownEditCommand> command = MarkdownShortcut::command(*event);
    if (!command)
        return false;
    applyMarkdownCommand(*command);
    event->accept();
    return true;
}

void MarkdownCommandTextView::insertNewline()
{
    if (const auto result = MarkdownEditingEngine::applyNewline(markdownText(), selectedRange())) {
        apply(*result);
        return;
    }
    QKeyEvent plainReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QTextEdit::keyPressEvent(&plainReturn);
}

void MarkdownCommandTextView::indentSelection(bool outdent)
{
    apply(MarkdownEditingEngine::indentSelection(markdownText(), selectedRange(), outdent));
}

void MarkdownCommandTextView::apply(const MarkdownEditResult &result)
{
    const QString text = markdownText();
    if (!shouldChangeText({0, text.size()}, result.text))
        return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    replaceText(cursor, text, result.text);
    // A block that ends with an insertion takes the next typed character into its undo
    // step; ending it with a (same) block format change keeps the typing separate.
    cursor.setBlockFormat(cursor.blockFormat());
    cursor.endEditBlock();
    setSelectedRange(result.selectedRange);
}
