#include "Editor/TextViews/LiveMarkdownHighlighter.h"

#include "Editor/TextViews/LiveMarkdownFormats.h"

#include <QScopedValueRollback>
#include <QTextDocument>
#include <algorithm>

static size_t qHash(const LiveMarkdownStyle &style, size_t seed = 0)
{
    return qHashMulti(seed, int(style.face), int(style.weight), style.points.value_or(-1), int(style.foreground),
                      int(style.background), style.color.rgba(), style.tag);
}

namespace {

// What a block's styling was drawn from, to tell later whether it changed.
class StyleSignature : public QTextBlockUserData {
public:
    explicit StyleSignature(size_t drawnFrom) : value(drawnFrom) {}
    const size_t value;
};

} // namespace

LiveMarkdownHighlighter::LiveMarkdownHighlighter(QTextDocument *document, LiveMarkdownStyler::Rules rules)
    : QSyntaxHighlighter(static_cast<QObject *>(document)), m_rules(rules)
{
    setDocument(document);
    connect(document, &QTextDocument::contentsChanged, this, &LiveMarkdownHighlighter::restyleChangedBlocks);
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
    refreshRuns();
    const QScopedValueRollback restyling(m_restyling, true);
    rehighlight();
}

QTextCharFormat LiveMarkdownHighlighter::baseFormat() const
{
    return LiveMarkdownFormats(m_bodyFontSize, m_tagColors).baseFormat();
}

void LiveMarkdownHighlighter::refreshRuns()
{
    m_styledText = document() ? document()->toPlainText() : QString();
    m_runs = LiveMarkdownStyler::runs(m_styledText, m_rules);
}

qsizetype LiveMarkdownHighlighter::firstRunAt(qsizetype position) const
{
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                                      [](qsizetype at, const LiveMarkdownStyleRun &r) { return at < r.end(); });
    return run - m_runs.begin();
}

size_t LiveMarkdownHighlighter::signature(qsizetype blockStart, qsizetype blockLength) const
{
    size_t seed = 0;
    const qsizetype blockEnd = blockStart + blockLength;
    for (qsizetype i = firstRunAt(blockStart); i < m_runs.size() && m_runs[i].start < blockEnd; ++i) {
        const qsizetype start = std::max(m_runs[i].start, blockStart);
        seed = qHashMulti(seed, start - blockStart, std::min(m_runs[i].end(), blockEnd) - start, m_runs[i].style);
    }
    return seed;
}

void LiveMarkdownHighlighter::highlightBlock(const QString &text)
{
    const qsizetype blockStart = currentBlock().position();
    // The base class restyles an edited block before telling anyone about the edit.
    if (QStringView(m_styledText).mid(blockStart, text.size()) != text
        || m_styledText.size() != document()->characterCount() - 1)
        refreshRuns();
    const qsizetype blockEnd = blockStart + text.size();
    const LiveMarkdownFormats formats(m_bodyFontSize, m_tagColors);
    for (qsizetype i = firstRunAt(blockStart); i < m_runs.size() && m_runs[i].start < blockEnd; ++i) {
        const qsizetype start = std::max(m_runs[i].start, blockStart);
        const qsizetype end = std::min(m_runs[i].end(), blockEnd);
        setFormat(int(start - blockStart), int(end - start), formats.format(m_runs[i].style));
    }
    setCurrentBlockUserData(new StyleSignature(signature(blockStart, text.size())));
}

void LiveMarkdownHighlighter::restyleChangedBlocks()
{
    if (m_restyling || !document())
        return;
    // An edit may change the styling of blocks it did not touch, e.g. by closing a span.
    if (document()->toPlainText() != m_styledText)
        refreshRuns();
    const QScopedValueRollback restyling(m_restyling, true);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const auto *drawn = static_cast<const StyleSignature *>(block.userData());
        if (!drawn || drawn->value != signature(block.position(), block.length() - 1))
            rehighlightBlock(block);
    }
}
