/*
 * A plain-text editor that runs Markdown commands over its whole text. Keys and outside callers
 * lead to MarkdownEditingEngine, which takes the text and a range and returns a new text and
 * selection; apply() writes that back as one undo step. The step also carries a SelectionUndoStep
 * with the selection before and after, so undo and redo have to pass through stepThroughHistory,
 * which restores what the step leaves in m_steppedSelection. Ordinary typing stays with QTextEdit.
 */
#include "Editor/MarkdownViews/MarkdownCommandTextView.h"

#include "Editor/Markdown/MarkdownEditingEngine.h"
#include "Editor/MarkdownViews/MarkdownShortcut.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace {

bool isReturn(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // Shift+Return would put a line separator into the text: it is a Return like any other.
    const Qt::KeyboardModifiers rest = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Enter on the number pad carries the keypad modifier, so that is ignored too; with Ctrl, Alt
    // or Meta the key is not a Return here.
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
    // Two emoji can share their first half and differ in the second; stepping back puts the whole
    // pair into the changed stretch.
    if (start > 0 && start < text.size() && text.at(start - 1).isHighSurrogate())
        --start;
    qsizetype end = 0;
    // The bound keeps the common end from overlapping the common start. From "aa" to "aaa" the
    // start already takes 2, so the end must stay 0; counting 2 again would give a length of -2.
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
    // The raw text keeps non-breaking spaces, which toPlainText() would turn into plain ones.
    // Separators are swapped one for one, so an index into this string is also a cursor position.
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
    // A missing location means the end of the text, and a range that runs over is cut: {8, 5} in a
    // text of 10 selects 8 to 10.
    const qsizetype start = range.location == TextRange::notFound ? length : qMin(range.location, length);
    const qsizetype end = qMin(start + range.length, length);
    QTextCursor cursor(document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// The result is true even when apply() leaves the text alone because the view is read-only.
bool MarkdownCommandTextView::applyMarkdownCommand(const MarkdownEditCommand &command)
{
    apply(MarkdownEditingEngine::apply(command, markdownText(), selectedRange()));
    return true;
}

void MarkdownCommandTextView::applyMarkdownCommandTo(const MarkdownEditCommand &command, TextRange target)
{
    apply(MarkdownEditingEngine::apply(command, markdownText(), target));
}

void MarkdownCommandTextView::insertSnippet(const QString &snippet)
{
    const qsizetype length = markdownText().size();
    const TextRange selection = selectedRange();
    // The snippet goes to the end unless the selection lies wholly within the text, in which case
    // it replaces the selection.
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
    // The length is what remains after the shared characters. From "abcd" to "abXcd" the changed
    // range is {2, 0}, so mid(2, 5 - 4) inserts just "X".
    cursor.insertText(replacement.mid(changed.location, replacement.size() - (text.size() - changed.length)));
}

void MarkdownCommandTextView::replaceInOneStep(const QString &replacement, SelectionUndoStep::Ends after)
{
    const QString text = markdownText();
    if (replacement == text) {
        // Nothing to undo: no step that would only move the caret.
        select(after);
        return;
    }
    // Read before the edit moves the caret. Anchor and position are kept apart so that a selection
    // made backwards comes back that way.
    const QTextCursor current = textCursor();
    const SelectionUndoStep::Ends before{current.anchor(), current.position()};
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    replaceText(cursor, text, replacement);
    // Added inside the edit block so that the text change and its selection are undone together.
    document()->appendUndoItem(new SelectionUndoStep(m_steppedSelection, before, after));
    cursor.endEditBlock();
    select(after);
}

void MarkdownCommandTextView::undoEdit()
{
    stepThroughHistory(true);
}

void MarkdownCommandTextView::redoEdit()
{
    stepThroughHistory(false);
}

void MarkdownCommandTextView::stepThroughHistory(bool back)
{
    // Cleared first, so that a selection left from earlier is not mistaken for one brought back by
    // this step.
    m_steppedSelection->reset();
    if (back)
        QTextEdit::undo();
    else
        QTextEdit::redo();
    // A step of the text's own typing brings no selection back: the document's caret stays.
    if (const std::optional<SelectionUndoStep::Ends> selection = std::exchange(*m_steppedSelection, std::nullopt))
        select(*selection);
}

void MarkdownCommandTextView::select(SelectionUndoStep::Ends selection)
{
    const int length = int(markdownText().size());
    QTextCursor cursor(document());
    // Positions are kept within the current text, since setPosition() refuses one that is out of
    // range.
    cursor.setPosition(std::clamp(selection.anchor, 0, length));
    cursor.setPosition(std::clamp(selection.position, 0, length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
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
            // Accepting the override makes Qt deliver the key as a normal press, and keyPressEvent
            // then runs the command.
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
    // As QTextEdit takes them, only while the text can be edited.
    const bool undo = event->matches(QKeySequence::Undo);
    if (!isReadOnly() && (undo || event->matches(QKeySequence::Redo))) {
        stepThroughHistory(undo);
        event->accept();
        return;
    }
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
    // Shift+Tab arrives as Backtab, usually with Shift still set, so that modifier is ignored.
    if (event->key() == Qt::Key_Backtab && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
        indentSelection(true);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void MarkdownCommandTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    // The menu's undo and redo step through the history as the keys do.
    for (QAction *action : menu->actions()) {
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (!undo && action->objectName() != QLatin1String("edit-redo"))
            continue;
        // The standard action is already connected to the editor's own undo or redo; left in
        // place, one click would step twice.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, undo] { stepThroughHistory(undo); });
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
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
    // The engine gives no result when it has nothing to do for this newline, and a plain Return is
    // typed instead.
    if (const auto result = MarkdownEditingEngine::applyNewline(markdownText(), selectedRange())) {
        apply(*result);
        return;
    }
    // A fresh event without modifiers, so that Shift+Return also starts a new paragraph.
    QKeyEvent plainReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QTextEdit::keyPressEvent(&plainReturn);
}

void MarkdownCommandTextView::indentSelection(bool outdent)
{
    apply(MarkdownEditingEngine::indentSelection(markdownText(), selectedRange(), outdent));
}

void MarkdownCommandTextView::apply(const MarkdownEditResult &result)
{
    // Permission is asked for the whole text, although replaceText later writes just the stretch
    // that differs.
    if (!shouldChangeText({0, markdownText().size()}, result.text))
        return;
    const qsizetype length = result.text.size();
    // The selection counts in the new text, so it is limited by that length; without a location
    // the caret goes to the end.
    const qsizetype start = result.selectedRange.location == TextRange::notFound
                                ? length
                                : std::min(result.selectedRange.location, length);
    const qsizetype end = std::min(start + result.selectedRange.length, length);
    replaceInOneStep(result.text, {int(start), int(end)});
}
