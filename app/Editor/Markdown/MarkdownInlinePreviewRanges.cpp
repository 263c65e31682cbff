/*
 * Finds the "**" spans with one regular expression and reports each as three ranges, which the
 * bold test then searches for a content range that holds the location.
 */
#include "Editor/Markdown/MarkdownInlinePreviewRanges.h"

#include "Editor/Markdown/MarkdownRegexKit.h"

namespace MarkdownInlinePreviewRanges {

QList<MarkdownInlinePreviewRange> ranges(const QString &text)
{
    using Kind = MarkdownInlinePreviewRange::Kind;
    static const QRegularExpression bold = MarkdownRegexKit::regex(QStringLiteral("\\*\\*([\\s\\S]+?)\\*\\*"));
    QList<MarkdownInlinePreviewRange> result;
    auto it = bold.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype contentStart = match.capturedStart(1);
        const qsizetype contentEnd = match.capturedEnd(1);
        // The three ranges adjoin and together cover the match: "a **b** c" gives marker {2, 2},
        // content {4, 1} and marker {5, 2}.
        result.append({Kind::HiddenMarker, {match.capturedStart(0), contentStart - match.capturedStart(0)}});
        result.append({Kind::BoldContent, {contentStart, contentEnd - contentStart}});
        result.append({Kind::HiddenMarker, {contentEnd, match.capturedEnd(0) - contentEnd}});
    }
    return result;
}

bool isInsideBold(const QString &text, qsizetype location)
{
    if (location < 0 || location > text.size())
        return false;
    return isInsideBold(ranges(text), location);
}

bool isInsideBold(const QList<MarkdownInlinePreviewRange> &textRanges, qsizetype location)
{
    // Both ends count, so a caret directly before or behind the content is inside: for content {4,
    // 1} locations 4 and 5 are, 3 and 6 are not.
    return std::any_of(textRanges.begin(), textRanges.end(), [location](const MarkdownInlinePreviewRange &r) {
        return r.kind == MarkdownInlinePreviewRange::Kind::BoldContent && r.range.location <= location
            && location <= r.range.end();
    });
}

} // namespace MarkdownInlinePreviewRanges
