#include "Core/TagParser.h"

#include "Core/Extensions/TextKit.h"
#include "Core/PatternKit.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace TagParser {
namespace {

// One white space character or the start of the text, "#", then the tag: everything up to
// white space or one of # @ ! ? . ， 。 ！ ？ 、 < >.
const std::optional<QRegularExpression> &tagPattern()
{
    static const std::optional<QRegularExpression> pattern =
        PatternKit::compile(QStringLiteral("(?:^|\\s)#([^\\s#@!?.，。！？、<>]+)"));
    return pattern;
}

// Applied in this order; a mask that does not compile is skipped.
const QList<QRegularExpression> &maskPatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        const QString sources[] = {
            QStringLiteral("<[^>]*>"),                   // HTML tags
            QStringLiteral("color:\\s*#[0-9A-Fa-f]{6}"), // CSS colour codes
            QStringLiteral("(?s)```.*?```"),             // fenced code
            QStringLiteral("`[^`\\n]*`"),                // inline code
        };
        QList<QRegularExpression> compiled;
        for (const QString &source : sources) {
            if (auto pattern = PatternKit::compile(source))
                compiled.append(*pattern);
        }
        return compiled;
    }();
    return patterns;
}

bool isValidTag(const QString &tag)
{
    if (tag.isEmpty() || tag.startsWith(u'/') || tag.endsWith(u'/') || tag.contains(QLatin1String("//")))
        return false;
    return !tag.contains(u'"') && !tag.contains(u'\'') && !tag.contains(u'=');
}

bool isLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x85)
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// "#longheading" alone on its line is a Markdown heading typed without a space: no tag.
// Short words alone on a line, and anything sharing its line with other text, stay tags.
// Only the white space around the tag is looked at, so a long line costs no more than its
// indent, whatever the number of tags on it.
bool looksLikeHeading(const QString &masked, const QString &tag, const TextRange &tagRange)
{
    if (tag.contains(u'/') || TextKit::graphemeCount(tag) < 9)
        return false;
    for (qsizetype position = tagRange.location - 1; position > 0 && !isLineTerminator(masked.at(position - 1));
         --position) {
        if (!isSpaceOrTab(masked.at(position - 1)))
            return false;
    }
    for (qsizetype position = tagRange.end(); position < masked.size() && !isLineTerminator(masked.at(position));
         ++position) {
        if (!isWhitespaceOrNewline(masked.at(position)))
            return false;
    }
    return true;
}

TextRange rangeOf(const QRegularExpressionMatch &match, int group, qsizetype offset = 0)
{
    return {match.capturedStart(group) + offset, match.capturedLength(group)};
}

} // namespace

QList<TextRange> maskedRanges(const QString &text)
{
    QList<TextRange> found;
    for (const QRegularExpression &pattern : maskPatterns()) {
        // Matches come from the original text, so one mask cannot hide another's input.
        auto iterator = pattern.globalMatch(text);
        while (iterator.hasNext()) {
            const QRegularExpressionMatch match = iterator.next();
            if (match.capturedLength() > 0)
                found.append(rangeOf(match, 0));
        }
    }
    std::sort(found.begin(), found.end(),
              [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    QList<TextRange> merged;
    for (const TextRange &range : std::as_const(found)) {
        if (!merged.isEmpty() && range.location <= merged.last().end())
            merged.last().length = std::max(merged.last().end(), range.end()) - merged.last().location;
        else
            merged.append(range);
    }
    return merged;
}

QString maskedForTagParsing(const QString &text)
{
    QString masked = text;
    for (const TextRange &range : maskedRanges(text)) {
        for (qsizetype i = range.location; i < range.end(); ++i) {
            if (masked.at(i) != u'\n' && masked.at(i) != u'\r')
                masked[i] = u' ';
        }
    }
    return masked;
}

QList<Match> matchesOfMasked(const QString &masked, qsizetype from, qsizetype to)
{
    QList<Match> result;
    const auto &pattern = tagPattern();
    if (!pattern)
        return result;
    // Matching inside the range alone: its start counts as the start of the text, and
    // nothing outside it is looked at.
    const QString searched = masked.mid(from, to - from);
    auto iterator = pattern->globalMatch(searched);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        if (match.capturedStart(1) < 0)
            continue;
        const QString tag = match.captured(1);
        const TextRange tagRange = rangeOf(match, 1, from);
        if (!isValidTag(tag) || looksLikeHeading(masked, tag, tagRange))
            continue;
        result.append({tag, rangeOf(match, 0, from), tagRange});
    }
    return result;
}

QList<Match> matches(const QString &text, std::optional<TextRange> range)
{
    const QString masked = maskedForTagParsing(text);
    qsizetype from = 0;
    qsizetype to = masked.size();
    if (range) {
        from = std::clamp<qsizetype>(range->location, 0, masked.size());
        to = std::clamp<qsizetype>(range->end(), from, masked.size());
    }
    return matchesOfMasked(masked, from, to);
}

QStringList tags(const QString &text)
{
    QStringList result;
    QSet<QString> seen; // NFC forms of the kept tags
    for (const Match &match : matches(text)) {
        if (!isValidTag(match.tag))
            continue;
        const QString key = TextKit::nfc(match.tag);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(match.tag);
    }
    return result;
}

QString removingInlineTags(const QString &text)
{
    const auto &pattern = tagPattern();
    if (!pattern)
        return text;
    const QString masked = maskedForTagParsing(text);
    // One pass over the text: the parts between the tags, in order.
    QString result;
    result.reserve(text.size());
    qsizetype kept = 0;
    auto iterator = pattern->globalMatch(masked);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        if (match.capturedStart(1) < 0 || !isValidTag(match.captured(1)))
            continue;
        const TextRange removed = rangeOf(match, 0);
        result += QStringView(text).mid(kept, removed.location - kept);
        kept = removed.end();
    }
    result += QStringView(text).mid(kept);
    return TextKit::trimWhitespaceAndNewlines(result);
}

} // namespace TagParser
