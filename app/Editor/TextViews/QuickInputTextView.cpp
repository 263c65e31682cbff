/*
 * Strips attachment placeholders from what the user types and can keep the end of the text in
 * view. Each user edit passes through userChangedText, which compares the text with its sanitized
 * form and, where they differ, rewrites the document and puts the selection where it belongs.
 * Apart from that, showEnd arms a flag that followEnd reads whenever the scroll range changes;
 * scrolling or moving the caret off the end disarms it.
 */
#include "Editor/TextViews/QuickInputTextView.h"

#include "Core/MemoTextSanitizer.h"

#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int smallestHeight = 64;
constexpr int horizontalInset = 16;
constexpr int verticalInset = 8;

// Where a selection of `original` lands once placeholders are removed.
TextRange adjustedSelection(TextRange selection, const QString &original, const QString &sanitized)
{
    // Sanitizing the text before the selection and the selected text separately gives the new
    // offsets: if 10 characters are removed in front of a caret at 15, the prefix shrinks to 5 and
    // the caret lands there.
    const auto clean = [](const QString &text) {
        return MemoTextSanitizer::removingAttachmentPlaceholders(text, false).size();
    };
    const qsizetype start = std::min(original.size(), selection.location);
    const qsizetype selected = std::max<qsizetype>(0, std::min(original.size() - start, selection.length));
    const qsizetype before = clean(original.left(start));
    const qsizetype inside = clean(original.mid(start, selected));
    const qsizetype length = sanitized.size();
    // A placeholder cut by an edge of the selection can survive in the pieces though it is gone
    // from the whole, so both values are capped to the sanitized text.
    return {std::min(length, before), std::min(std::max<qsizetype>(length - before, 0), inside)};
}

} // namespace

QuickInputTextView::QuickInputTextView(QWidget *parent) : LiveMarkdownTextView(LiveMarkdownStyler::Rules::QuickInput, parent)
{
    setObjectName(QStringLiteral("zavelo.quickInput"));
    setAccessibleName(QStringLiteral("zavelo.quickInput"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    document()->setDocumentMargin(0);
    setMinimumHeight(smallestHeight);
    refreshTheme();
    // Styling and laying out lines change the text's height: the scroll range follows it, and
    // the end shown follows the range, until the reader scrolls (the wheel, the bar) or moves
    // the caret away from the end.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &QuickInputTextView::followEnd);
    // actionTriggered reports user actions on the bar, not setValue, so the scrolling done by
    // followEnd does not clear the flag.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_followsEnd = false; });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!textCursor().atEnd() || textCursor().hasSelection())
            m_followsEnd = false;
    });
}

void QuickInputTextView::setEditable(bool editable)
{
    setReadOnly(!editable);
}

void QuickInputTextView::requestFocus()
{
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires, as the view may have become read-only or gained the focus
        // in the meantime.
        if (!isReadOnly() && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

void QuickInputTextView::setPreferredHeight(std::optional<int> height)
{
    if (height == m_preferredHeight)
        return;
    m_preferredHeight = height;
    updateGeometry();
}

QSize QuickInputTextView::sizeHint() const
{
    QSize hint = LiveMarkdownTextView::sizeHint();
    if (m_preferredHeight)
        hint.setHeight(*m_preferredHeight);
    return hint;
}

void QuickInputTextView::showEnd()
{
    // Moving without a selection leaves a plain caret at the end, so the cursorPositionChanged
    // handler does not clear the flag.
    moveCursor(QTextCursor::End);
    m_followsEnd = true;
}

void QuickInputTextView::followEnd()
{
    if (m_followsEnd)
        ensureCursorVisible();
}

void QuickInputTextView::userChangedText()
{
    const QString text = markdownText();
    const QString sanitized = MemoTextSanitizer::removingAttachmentPlaceholders(text, false);
    if (sanitized == text)
        return;
    // Taken before the replacement, which moves the caret.
    const TextRange selection = adjustedSelection(selectedRange(), text, sanitized);
    setSilent(true);
    // Part of the keystroke that completed the placeholder: one undo step.
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    replaceText(cursor, text, sanitized);
    cursor.endEditBlock();
    setSilent(false);
    setSelectedRange(selection);
}

void QuickInputTextView::focusInEvent(QFocusEvent *event)
{
    LiveMarkdownTextView::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void QuickInputTextView::focusOutEvent(QFocusEvent *event)
{
    LiveMarkdownTextView::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}
