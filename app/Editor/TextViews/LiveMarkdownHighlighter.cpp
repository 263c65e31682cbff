#include "Editor/TextViews/LiveMarkdownHighlighter.h"

#include "Core/Concurrency/Background.h"
#include "Editor/TextViews/LiveMarkdownFormats.h"

#include <QAbstractTextDocumentLayout>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <limits>

namespace {

// A block's text as the document's plain text shows it: the styling of a block then agrees
// with that of the whole text.
QString asPlainText(QString text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case 0xfdd0: // frame start and end
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: c = u'\n'; break;
        case QChar::Nbsp: c = u' '; break;
        default: break;
        }
    }
    return text;
}

} // namespace

LiveMarkdownHighlighter::LiveMarkdownHighlighter(QTextDocument *document, LiveMarkdownStyler::Rules rules)
    : QSyntaxHighlighter(static_cast<QObject *>(document)), m_rules(rules)
{
    // A document announces where it changed only once it has a layout (a text view's always
    // has one).
    document->documentLayout();
    // Connected before the base class connects its own restyle of the edited blocks, so that
    // the reach is current when it runs.
    connect(document, &QTextDocument::contentsChange, this, &LiveMarkdownHighlighter::takeEdit);
    setDocument(document);
    connect(document, &QTextDocument::contentsChanged, this, &LiveMarkdownHighlighter::restyleReachChanges);
    m_reach = LiveMarkdownReach::of(document->toPlainText(), m_rules);
}

LiveMarkdownHighlighter::~LiveMarkdownHighlighter()
{
    // The base class detaches from the document after this part of the object is gone.
    if (document())
        disconnect(document(), nullptr, this, nullptr);
}

void LiveMarkdownHighlighter::setBodyFontSize(qreal points)
{
    if (qFuzzyCompare(points, m_bodyFontSize))
        return;
    m_bodyFontSize = points;
    restyleAll();
}

void LiveMarkdownHighlighter::setTagColors(const QMap<QString, QString> &tagColors)
{
    if (tagColors == m_tagColors)
        return;
    m_tagColors = tagColors;
    restyleAll();
}

void LiveMarkdownHighlighter::restyleAll()
{
    m_held = true;
    styleWholeText();
}

void LiveMarkdownHighlighter::hold()
{
    m_held = true;
    ++m_generation;
}

LiveMarkdownHighlighter::WholeTextStyle LiveMarkdownHighlighter::styleOf(const QString &text,
                                                                         LiveMarkdownStyler::Rules rules)
{
    return {text, LiveMarkdownReach::of(text, rules)};
}

void LiveMarkdownHighlighter::styleWholeText()
{
    if (!document())
        return;
    const quint64 generation = ++m_generation;
    QString text = document()->toPlainText();
    m_editedWhileHeld = false;
    if (text.size() <= backgroundStylingLength) {
        applyWholeText(styleOf(text, m_rules));
        return;
    }
    Background::runThen(
        m_executor ? *m_executor : Background::sharedExecutor(), this,
        [text = std::move(text), rules = m_rules] { return styleOf(text, rules); },
        [this, generation](const WholeTextStyle &style) {
            if (generation != m_generation || !document())
                return;
            // Typed into meanwhile: styled again, for the text as it is now.
            if (textChangedSince(style)) {
                styleWholeText();
                return;
            }
            Q_EMIT aboutToRestyleWholeText();
            applyStretches(std::make_shared<const WholeTextStyle>(style), 0, generation);
        });
}

void LiveMarkdownHighlighter::applyWholeText(const WholeTextStyle &style)
{
    QTextDocument *doc = document();
    Q_EMIT aboutToRestyleWholeText();
    Q_EMIT aboutToRelayOut();
    // With an empty page size the document lays nothing out: every block takes its formats
    // first, and the page size put back lays the whole text out once, lazily.
    const QSizeF pageSize = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    styleBlocks(doc->begin(), std::numeric_limits<int>::max(), style.reach);
    doc->setPageSize(pageSize);
    Q_EMIT relaidOut();
    finishWholeText(style);
}

void LiveMarkdownHighlighter::applyStretches(const std::shared_ptr<const WholeTextStyle> &style, int blockNumber,
                                             quint64 generation)
{
    if (generation != m_generation || !document())
        return;
    QTextDocument *doc = document();
    if (textChangedSince(*style)) {
        styleWholeText();
        return;
    }
    const QTextBlock block = doc->findBlockByNumber(blockNumber);
    if (!block.isValid()) {
        finishWholeText(*style);
        return;
    }
    Q_EMIT aboutToRelayOut();
    const QTextBlock next = styleBlocks(block, block.position() + int(stretchLength), style->reach);
    Q_EMIT relaidOut();
    const int nextNumber = next.isValid() ? next.blockNumber() : doc->blockCount();
    QMetaObject::invokeMethod(
        this, [this, style, nextNumber, generation] { applyStretches(style, nextNumber, generation); },
        Qt::QueuedConnection);
}

QTextBlock LiveMarkdownHighlighter::styleBlocks(const QTextBlock &first, int endPosition, const LiveMarkdownReach &reach)
{
    const LiveMarkdownFormats formats(m_bodyFontSize, m_tagColors);
    QTextBlock block = first;
    int end = first.position();
    for (; block.isValid() && block.position() < endPosition; block = block.next()) {
        const qsizetype start = block.position();
        QList<QTextLayout::FormatRange> ranges;
        for (const LiveMarkdownStyleRun &run : LiveMarkdownStyler::runs(asPlainText(block.text()), start, reach, m_rules))
            ranges.append({int(run.start - start), int(run.length), formats.format(run.style)});
        block.layout()->setFormats(ranges);
        end = block.position() + block.length();
    }
    // The blocks laid out again together, once (block by block, each would move every
    // block below it).
    document()->markContentsDirty(first.position(), end - first.position());
    return block;
}

void LiveMarkdownHighlighter::finishWholeText(const WholeTextStyle &style)
{
    m_reach = style.reach;
    m_reachChanges.clear();
    m_held = false;
    Q_EMIT wholeTextRestyled();
}

QTextCharFormat LiveMarkdownHighlighter::baseFormat() const
{
    return LiveMarkdownFormats(m_bodyFontSize, m_tagColors).baseFormat();
}

bool LiveMarkdownHighlighter::textChangedSince(const WholeTextStyle &style)
{
    // Only an edit since the text last matched can have changed it: the whole text is
    // compared then, not at every stretch.
    if (!m_editedWhileHeld)
        return false;
    if (document()->toPlainText() != style.text)
        return true;
    m_editedWhileHeld = false;
    return false;
}

void LiveMarkdownHighlighter::takeEdit(int position, int removed, int added)
{
    if (m_held)
        m_editedWhileHeld = true;
    if (!document() || m_held)
        return;
    LiveMarkdownReach reach = LiveMarkdownReach::of(document()->toPlainText(), m_rules);
    m_reachChanges += LiveMarkdownReach::changes(m_reach, reach, {position, removed, added});
    m_reach = std::move(reach);
}

void LiveMarkdownHighlighter::highlightBlock(const QString &text)
{
    // A whole-text styling is on its way; until it reaches this block, what is typed into it
    // stays plain.
    if (m_held)
        return;
    const qsizetype blockStart = currentBlock().position();
    const LiveMarkdownFormats formats(m_bodyFontSize, m_tagColors);
    for (const LiveMarkdownStyleRun &run : LiveMarkdownStyler::runs(asPlainText(text), blockStart, m_reach, m_rules))
        setFormat(int(run.start - blockStart), int(run.length), formats.format(run.style));
}

void LiveMarkdownHighlighter::restyleReachChanges()
{
    if (m_restyling || m_held || !document() || m_reachChanges.isEmpty())
        return;
    const QList<LiveMarkdownReach::Range> changes = std::exchange(m_reachChanges, {});
    const QScopedValueRollback restyling(m_restyling, true);
    QTextBlock last;
    for (const LiveMarkdownReach::Range &change : changes) {
        const qsizetype end = change.end();
        for (QTextBlock block = document()->findBlock(int(change.location)); block.isValid() && block.position() <= end;
             block = block.next()) {
            // Neighbouring changes often share blocks.
            if (block == last)
                continue;
            rehighlightBlock(block);
            last = block;
        }
    }
}
