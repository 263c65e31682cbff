#include "Editor/TextViews/LiveMarkdownHighlighter.h"

#include "Core/Concurrency/Background.h"
#include "Editor/TextViews/LiveMarkdownFormats.h"

#include <QAbstractTextDocumentLayout>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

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
    m_stretchTimer.setSingleShot(true);
    m_stretchTimer.setInterval(0);
    connect(&m_stretchTimer, &QTimer::timeout, this, [this] { restyleStretch(stretchLength); });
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

void LiveMarkdownHighlighter::hold()
{
    m_held = true;
    ++m_generation;
    m_pendingFrom = m_pendingTo = 0;
    m_wholeTextPending = false;
    m_stretchTimer.stop();
}

void LiveMarkdownHighlighter::restyleAll()
{
    if (!document())
        return;
    hold();
    m_editedWhileHeld = false;
    QString text = document()->toPlainText();
    if (text.size() <= backgroundStylingLength) {
        restyleWholeText(LiveMarkdownReach::of(text, m_rules));
        return;
    }
    Background::runThen(
        m_executor ? *m_executor : Background::sharedExecutor(), this,
        [text = std::move(text), rules = m_rules] { return LiveMarkdownReach::of(text, rules); },
        [this, generation = m_generation](const LiveMarkdownReach &reach) {
            if (generation != m_generation || !document())
                return;
            // Typed into meanwhile: the reach of the text as it is now, found as an edit
            // finds it, rather than sent back to the worker to start over.
            restyleWholeText(m_editedWhileHeld ? LiveMarkdownReach::of(document()->toPlainText(), m_rules) : reach);
        });
}

void LiveMarkdownHighlighter::restyleWholeText(LiveMarkdownReach reach)
{
    m_reach = std::move(reach);
    m_reachChanges.clear();
    m_held = false;
    m_wholeTextPending = true;
    Q_EMIT aboutToRestyleWholeText();
    m_pendingFrom = 0;
    m_pendingTo = document()->characterCount();
    restyleStretch(m_pendingTo <= backgroundStylingLength ? m_pendingTo : stretchLength);
}

void LiveMarkdownHighlighter::restyleLater(qsizetype from, qsizetype to)
{
    if (m_pendingFrom < m_pendingTo) {
        from = qMin(from, m_pendingFrom);
        to = qMax(to, m_pendingTo);
    }
    m_pendingFrom = from;
    m_pendingTo = to;
    m_stretchTimer.start();
}

void LiveMarkdownHighlighter::restyleStretch(qsizetype length)
{
    if (m_held || !document() || m_pendingFrom >= m_pendingTo)
        return;
    const QTextBlock first = document()->findBlock(int(m_pendingFrom));
    const QTextBlock next =
        first.isValid() ? styleBlocks(first, qMin(first.position() + length, m_pendingTo), m_reach) : QTextBlock();
    m_pendingFrom = next.isValid() ? next.position() : m_pendingTo;
    if (m_pendingFrom < m_pendingTo) {
        m_stretchTimer.start();
        return;
    }
    m_pendingFrom = m_pendingTo = 0;
    if (std::exchange(m_wholeTextPending, false))
        Q_EMIT wholeTextRestyled();
}

QTextBlock LiveMarkdownHighlighter::styleBlocks(const QTextBlock &first, qsizetype endPosition,
                                                const LiveMarkdownReach &reach)
{
    const LiveMarkdownFormats formats(m_bodyFontSize, m_tagColors);
    QTextBlock block = first;
    int end = first.position();
    do {
        const qsizetype start = block.position();
        QList<QTextLayout::FormatRange> ranges;
        for (const LiveMarkdownStyleRun &run : LiveMarkdownStyler::runs(asPlainText(block.text()), start, reach, m_rules))
            ranges.append({int(run.start - start), int(run.length), formats.format(run.style)});
        block.layout()->setFormats(ranges);
        end = block.position() + block.length();
        block = block.next();
    } while (block.isValid() && block.position() < endPosition);
    // The document's layout told once, for all of them.
    document()->markContentsDirty(first.position(), end - first.position());
    return block;
}

QTextCharFormat LiveMarkdownHighlighter::baseFormat() const
{
    return LiveMarkdownFormats(m_bodyFontSize, m_tagColors).baseFormat();
}

void LiveMarkdownHighlighter::takeEdit(int position, int removed, int added)
{
    if (m_held) {
        m_editedWhileHeld = true;
        return;
    }
    if (!document())
        return;
    // What is still to restyle stays on the same text.
    const auto moved = [&](qsizetype at) -> qsizetype {
        if (at <= position)
            return at;
        return at >= position + removed ? at + added - removed : position + added;
    };
    m_pendingFrom = moved(m_pendingFrom);
    m_pendingTo = moved(m_pendingTo);
    // The blocks the base class restyles for this edit, as it finds them.
    const QTextBlock last = document()->findBlock(position + added + (removed > 0 ? 1 : 0));
    m_editedFrom = document()->findBlock(position).position();
    m_editedTo = last.isValid() ? last.position() + last.length() : document()->characterCount();
    LiveMarkdownReach reach = LiveMarkdownReach::of(document()->toPlainText(), m_rules);
    m_reachChanges += LiveMarkdownReach::changes(m_reach, reach, {position, removed, added});
    m_reach = std::move(reach);
}

void LiveMarkdownHighlighter::highlightBlock(const QString &text)
{
    // The reach of the text is not known yet; the whole-text styling will reach this block.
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
    // A stretch now, around the edit; a change reaching further (a tag closed far below where
    // it opened) is restyled a stretch per turn afterwards.
    qsizetype room = stretchLength;
    QTextBlock last;
    for (const LiveMarkdownReach::Range &change : changes) {
        const qsizetype end = change.end();
        for (QTextBlock block = document()->findBlock(int(change.location)); block.isValid() && block.position() <= end;
             block = block.next()) {
            // Neighbouring changes often share blocks, and the edited ones are styled already.
            if (block == last || (block.position() >= m_editedFrom && block.position() < m_editedTo))
                continue;
            if (room <= 0) {
                restyleLater(block.position(), end + 1);
                break;
            }
            rehighlightBlock(block);
            room -= block.length();
            last = block;
        }
    }
}
