#include "Editor/TextViews/LiveMarkdownHighlighter.h"

#include "Editor/TextViews/LiveMarkdownFormats.h"

#include <QAbstractTextDocumentLayout>
#include <QScopedValueRollback>
#include <QTextDocument>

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
    const QScopedValueRollback restyling(m_restyling, true);
    rehighlight();
}

QTextCharFormat LiveMarkdownHighlighter::baseFormat() const
{
    return LiveMarkdownFormats(m_bodyFontSize, m_tagColors).baseFormat();
}

void LiveMarkdownHighlighter::takeEdit(int position, int removed, int added)
{
    if (!document())
        return;
    LiveMarkdownReach reach = LiveMarkdownReach::of(document()->toPlainText(), m_rules);
    m_reachChanges += LiveMarkdownReach::changes(m_reach, reach, {position, removed, added});
    m_reach = std::move(reach);
}

void LiveMarkdownHighlighter::highlightBlock(const QString &text)
{
    const qsizetype blockStart = currentBlock().position();
    const LiveMarkdownFormats formats(m_bodyFontSize, m_tagColors);
    for (const LiveMarkdownStyleRun &run : LiveMarkdownStyler::runs(asPlainText(text), blockStart, m_reach, m_rules))
        setFormat(int(run.start - blockStart), int(run.length), formats.format(run.style));
}

void LiveMarkdownHighlighter::restyleReachChanges()
{
    if (m_restyling || !document() || m_reachChanges.isEmpty())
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
