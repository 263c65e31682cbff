#include "Editor/Card/MemoCardBodyFacts.h"

#include "Core/Extensions/TextKit.h"
#include "Core/LinkDetector.h"
#include "Core/MemoTextUtilities.h"
#include "Core/TagParser.h"
#include "Core/TextStats.h"
#include "Editor/Card/MemoCardText.h"
#include "Editor/Markdown/MemoBodyKit.h"

namespace {

// How much of a long body's start the collapsed card looks at: whole lines, enough for six
// rendered lines and the share of CJK text, and more while that is not yet enough.
constexpr qsizetype startLines = 24;
constexpr qsizetype startUnits = 4096;
constexpr qsizetype maxStartUnits = 256 * 1024;

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The first `lines` lines of the text from `from`, at least `units` long when it has them
// (a line longer than that is cut at a space or at `units`).
qsizetype startEnd(const QString &text, qsizetype from, qsizetype units)
{
    const qsizetype limit = std::min(text.size(), from + units);
    qsizetype end = from;
    for (qsizetype line = 0; line < startLines && end < limit; ++line) {
        const qsizetype next = text.indexOf(u'\n', end);
        if (next < 0 || next >= limit) {
            end = limit;
            break;
        }
        end = next + 1;
    }
    if (end == limit && limit < text.size() && !isLineBreak(text.at(limit - 1))) {
        // Not inside a tag: back to the last space, when there is one.
        const qsizetype space = text.lastIndexOf(u' ', limit - 1);
        if (space > from)
            end = space + 1;
    }
    return end;
}

// Whether the body ends (white space aside) like a kept comment: then its stripped text is
// made first, since its start may be the comment's.
bool mayEndInComment(const QString &body)
{
    qsizetype end = body.size();
    while (end > 0 && TextKit::isWhitespaceOrNewline(body.at(end - 1).unicode()))
        --end;
    return QStringView(body).left(end).endsWith(QLatin1String("-->"));
}

} // namespace

MemoCardBodyFacts MemoCardBodyFacts::of(const QString &body, bool withExpandedText, bool linksAsChips)
{
    MemoCardBodyFacts facts;
    const QString stripped = MemoTextUtilities::stripOriginalComment(body);
    const QString tagFree = TagParser::removingInlineTags(stripped);
    facts.collapsible = MemoBodyKit::shouldCollapse(stripped);
    facts.links = LinkDetector::links(body);
    facts.expandedWithoutLinks = linksAsChips && !facts.links.isEmpty();
    if (facts.collapsible)
        facts.preview = MemoBodyKit::collapsedPreview(tagFree);
    if (withExpandedText)
        facts.expandedText = MemoCardText::displayText(tagFree, false, true, facts.expandedWithoutLinks);
    // The kept text comes from the comment that ends the body (the one the shown text
    // leaves out), never from a comment the writer typed inside it.
    const qsizetype keptFrom = stripped.isEmpty() ? 0 : body.indexOf(stripped) + stripped.size();
    const QString trailing = body.mid(keptFrom);
    facts.originalText = TextKit::isBlank(trailing) ? std::nullopt : MemoTextUtilities::extractOriginal(trailing);
    facts.aiMarker = MemoTextUtilities::hasOriginalComment(body);
    facts.meaningfulCount = TextStats::meaningfulCount(stripped);
    facts.complete = true;
    return facts;
}

MemoCardBodyFacts MemoCardBodyFacts::startOf(const QString &body)
{
    MemoCardBodyFacts facts;
    qsizetype from = 0;
    while (from < body.size() && TextKit::isWhitespaceOrNewline(body.at(from).unicode()))
        ++from;
    const bool keepsComment = mayEndInComment(body);
    const QString source = keepsComment ? MemoTextUtilities::stripOriginalComment(body) : body;
    if (keepsComment)
        from = 0;
    for (qsizetype units = startUnits;; units *= 4) {
        const qsizetype end = startEnd(source, from, units);
        const QString start = source.mid(from, end - from);
        // Lines only add to the estimate: a start that already collapses means the body does.
        facts.collapsible = MemoBodyKit::shouldCollapse(start);
        if (facts.collapsible || end == source.size() || units >= maxStartUnits) {
            facts.preview = MemoBodyKit::collapsedPreview(TagParser::removingInlineTags(start));
            break;
        }
    }
    return facts;
}
