#include "Editor/TextViews/LiveMarkdownTextView.h"

#include "Core/Concurrency/Background.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/Markdown/ClipboardMarkdownImporter.h"
#include "Editor/Markdown/MarkdownInlinePreviewRanges.h"
#include "Editor/MarkdownViews/SelectionUndoStep.h"
#include "Editor/TextViews/EditorSelectionStore.h"
#include "Editor/TextViews/PastedImageReader.h"

#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <optional>
#include <utility>

namespace {
// Extra room between lines, in the design's points.
constexpr qreal lineSpacing = 8;

QList<PastedImageAttachment> attachmentsOfFiles(const QStringList &paths)
{
    QList<PastedImageAttachment> files;
    for (const QString &path : paths)
        files.append(PastedImageAttachment::file(path));
    return files;
}

// Where the selection from `anchor` to `position` in `before` lies in `after` when the text
// on one side of it is there and unchanged: in place when only what follows changed, moved
// along when only what precedes it did. Nothing when the change reaches into it, or when no
// text beside it is left to keep it by.
std::optional<std::pair<qsizetype, qsizetype>> carriedSelection(const QString &before, const QString &after,
                                                                qsizetype anchor, qsizetype position)
{
    const qsizetype start = std::min(anchor, position);
    const qsizetype end = std::max(anchor, position);
    const QStringView preceding = QStringView(before).left(end);
    if (!preceding.isEmpty() && QStringView(after).startsWith(preceding))
        return std::pair{anchor, position};
    const QStringView following = QStringView(before).mid(start);
    if (!following.isEmpty() && QStringView(after).endsWith(following)) {
        const qsizetype shift = after.size() - before.size();
        return std::pair{anchor + shift, position + shift};
    }
    return std::nullopt;
}

} // namespace

LiveMarkdownTextView::LiveMarkdownTextView(LiveMarkdownStyler::Rules rules, QWidget *parent)
    : MarkdownCommandTextView(parent), m_layout(new LiveMarkdownDocumentLayout(document()))
{
    // Before the highlighter, which styles through the document's layout; fonts measured for
    // the screen drawn on, as with Qt's own layout.
    document()->setDocumentLayout(m_layout);
    m_layout->setPaintDevice(viewport());
    m_highlighter = new LiveMarkdownHighlighter(document(), rules);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    // The subclasses take the theme in force as they are made.
    DSThemeChange::onChange(*this, [this] { refreshTheme(); });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyLineSpacing();
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_silent)
            reportTextChange();
    });
    // The text's bold spans are found again once it changes, not at every move of the caret.
    connect(document(), &QTextDocument::contentsChange, this, [this] { m_boldRanges.reset(); });
    connect(this, &QTextEdit::cursorPositionChanged, this, &LiveMarkdownTextView::reportSelection);
    connect(this, &QTextEdit::selectionChanged, this, &LiveMarkdownTextView::reportSelection);
    // Blocks laid out above the screen move what is below them: the reader stays where they
    // were.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_layout, &LiveMarkdownDocumentLayout::setScrollTop);
    connect(m_layout, &LiveMarkdownDocumentLayout::scrollTopMoved, verticalScrollBar(), &QScrollBar::setValue);
}

void LiveMarkdownTextView::setHostText(const QString &text)
{
    if (text == markdownText())
        return;
    const QScopedValueRollback silent(m_silent, true);
    // Nothing is styled block by block while the text goes in: the highlighter styles the
    // new text as a whole afterwards. Outside the undo history, as a new text always was.
    m_highlighter->hold();
    const QTextCharFormat typing = currentCharFormat();
    const bool undoEnabled = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    document()->clear();
    applyLineSpacing();
    QTextCursor(document()).insertText(text, typing);
    document()->setUndoRedoEnabled(undoEnabled);
    m_highlighter->restyleAll();
    moveCursor(QTextCursor::Start);
    m_reportedText = markdownText();
}

void LiveMarkdownTextView::changeHostText(const QString &text, HostCaret caret)
{
    const QString before = markdownText();
    if (text == before)
        return;
    const qsizetype anchor = textCursor().anchor();
    const qsizetype position = textCursor().position();
    const int scrollOffset = verticalScrollBar()->value();
    std::optional<std::pair<qsizetype, qsizetype>> kept;
    if (caret == HostCaret::KeptByText)
        kept = carriedSelection(before, text, anchor, position);
    else if (caret == HostCaret::InPlace)
        kept = std::pair{std::min(anchor, text.size()), std::min(position, text.size())};
    const SelectionUndoStep::Ends after = kept ? SelectionUndoStep::Ends{int(kept->first), int(kept->second)}
                                               : SelectionUndoStep::Ends{int(text.size()), int(text.size())};
    {
        // Only the stretch that differs changes, as an edit: the rest keeps its styling and
        // its laid-out heights, so the same offset shows the same lines.
        const QScopedValueRollback silent(m_silent, true);
        replaceInOneStep(text, after);
        m_reportedText = markdownText();
    }
    // A caret that went to the end is shown there; one that stayed leaves the reader where
    // they were, wherever they had scrolled.
    if (kept)
        verticalScrollBar()->setValue(std::min(scrollOffset, verticalScrollBar()->maximum()));
}

void LiveMarkdownTextView::setStylingExecutor(WorkExecutor *executor)
{
    m_highlighter->setStylingExecutor(executor);
}

void LiveMarkdownTextView::setBodyFontSize(qreal points)
{
    m_highlighter->setBodyFontSize(points);
    setCurrentCharFormat(m_highlighter->baseFormat());
}

void LiveMarkdownTextView::setTagColors(const QMap<QString, QString> &tagColors)
{
    m_highlighter->setTagColors(tagColors);
}

void LiveMarkdownTextView::refreshTheme()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Text, DS::Colors::primaryText());
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    m_highlighter->restyleAll();
}

void LiveMarkdownTextView::setSelectionStore(EditorSelectionStore *store)
{
    m_selectionStore = store;
    if (store)
        store->textView = this;
}

bool LiveMarkdownTextView::isComposing() const
{
    const QTextLayout *layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void LiveMarkdownTextView::reportTextChange()
{
    // Styling changes formats only; only a change of the characters is an edit.
    if (markdownText() == m_reportedText)
        return;
    userChangedText();
    m_reportedText = markdownText();
    Q_EMIT textEdited(m_reportedText);
}

void LiveMarkdownTextView::reportSelection()
{
    const TextRange range = selectedRange();
    if (m_selectionStore) {
        m_selectionStore->selectedRange = range;
        m_selectionStore->textView = this;
    }
    if (!m_boldRanges)
        m_boldRanges = MarkdownInlinePreviewRanges::ranges(markdownText());
    Q_EMIT formatStateChanged(MarkdownInlinePreviewRanges::isInsideBold(*m_boldRanges, range.location));
}

void LiveMarkdownTextView::applyLineSpacing()
{
    // Only with a fresh text, whose undo history is empty anyway: kept out of the history,
    // and blocks typed later inherit it from the block they were split from.
    const bool undoEnabled = document()->isUndoRedoEnabled();
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    document()->setUndoRedoEnabled(false);
    cursor.mergeBlockFormat(format);
    document()->setUndoRedoEnabled(undoEnabled);
}

void LiveMarkdownTextView::resizeEvent(QResizeEvent *event)
{
    m_layout->setViewportHeight(viewport()->height());
    MarkdownCommandTextView::resizeEvent(event);
}

bool LiveMarkdownTextView::canInsertFromMimeData(const QMimeData *source) const
{
    // A drag gives the text alone (a picture dropped is the host's to take, or nobody's).
    return (!m_dragging && !isReadOnly() && PastedImageReader::mayHoldImages(*source))
        || MarkdownCommandTextView::canInsertFromMimeData(source);
}

void LiveMarkdownTextView::insertFromMimeData(const QMimeData *source)
{
    if (m_dragging) {
        insertOfferedText(source->text());
        return;
    }
    PastedImageReader::ClipboardPictures pictures = PastedImageReader::read(*source);
    if (pictures.candidates.isEmpty() && pictures.files.isEmpty()) {
        pasteText(*source);
        return;
    }
    // Decoding and encoding a large picture takes a while, and a named file may lie on a
    // slow disk or be a pipe: on the worker pool, the images handed to the host afterwards,
    // on this thread. When none decodes and no named file is a picture, the text beside it
    // is pasted, from a copy: the clipboard may have changed by then.
    QList<std::pair<QString, QByteArray>> text;
    for (const QString &format : source->formats()) {
        if (!format.startsWith(QStringLiteral("image/")))
            text.append({format, source->data(format)});
    }
    Background::runThen(
        this,
        [candidates = std::move(pictures.candidates), files = std::move(pictures.files)] {
            if (const std::optional<QByteArray> png = PastedImageReader::encodedPng(candidates))
                return QList<PastedImageAttachment>{PastedImageAttachment::png(*png)};
            return attachmentsOfFiles(PastedImageReader::pictureFiles(files));
        },
        [this, text = std::move(text)](const QList<PastedImageAttachment> &images) {
            if (!images.isEmpty()) {
                Q_EMIT imagesPasted(images);
                return;
            }
            QMimeData copy;
            for (const auto &[format, bytes] : text)
                copy.setData(format, bytes);
            pasteText(copy);
        });
}

void LiveMarkdownTextView::pasteText(const QMimeData &source)
{
    std::optional<QString> markdown = ClipboardMarkdownImporter::markdown(source);
    if (!markdown) {
        insertOfferedText(source.text());
        return;
    }
    if (!markdown->endsWith(u'\n'))
        markdown->append(u'\n');
    insertOfferedText(*markdown);
}

void LiveMarkdownTextView::insertOfferedText(const QString &text)
{
    // Never through Qt's own insertion, which ends the process on an offer without formats
    // (an empty clipboard) and reads an offer of Markdown as rich text, losing its marks.
    // Nothing to take leaves the selection as it is.
    if (text.isEmpty())
        return;
    textCursor().insertText(text);
    ensureCursorVisible();
}

void LiveMarkdownTextView::dragEnterEvent(QDragEnterEvent *event)
{
    const QScopedValueRollback dragging(m_dragging, true);
    MarkdownCommandTextView::dragEnterEvent(event);
}

void LiveMarkdownTextView::dragMoveEvent(QDragMoveEvent *event)
{
    const QScopedValueRollback dragging(m_dragging, true);
    MarkdownCommandTextView::dragMoveEvent(event);
}

void LiveMarkdownTextView::dropEvent(QDropEvent *event)
{
    const QScopedValueRollback dragging(m_dragging, true);
    MarkdownCommandTextView::dropEvent(event);
}
