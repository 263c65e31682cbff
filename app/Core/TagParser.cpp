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

qsizetype lineStart(const QString &text, qsizetype position)
{
    while (position > 0 && !isLineTerminator(text.at(position - 1)))
        --position;
    return position;
}

// The end of the line holding `position`, after its line break ("\r\n" counts as one).
qsizetype lineEndIncludingBreak(const QString &text, qsizetype position)
{
    while (position < text.size() && !isLineTerminator(text.at(position)))
        ++position;
    if (position < text.size()) {
        const bool crlf = text.at(position) == u'\r' && position + 1 < text.size() && text.at(position + 1) == u'\n';
        position += crlf ? 2 : 1;
    }
    return position;
}

// "#longheading" alone on its line is a Markdown heading typed without a space: no tag.
// Short words alone on a line, and anything sharing its line with other text, stay tags.
bool looksLikeHeading(const QString &masked, const QString &tag, const TextRange &tagRange)
{
    if (tag.contains(u'/') || TextKit::graphemeCount(tag) < 9)
        return false;
    const qsizetype hash = tagRange.location - 1;
    const qsizetype start = lineStart(masked, hash);
    if (!TextKit::trimSpacesAndTabs(masked.mid(start, hash - start)).isEmpty())
        return false;
    const qsizetype end = lineEndIncludingBreak(masked, tagRange.end());
    return TextKit::isBlank(masked.mid(tagRange.end(), end - tagRange.end()));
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
    QList<TextRange> removed;
    auto iterator = pattern->globalMatch(masked);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        if (match.capturedStart(1) >= 0 && isValidTag(match.captured(1)))
            removed.append(rangeOf(match, 0));
    }
    // Last to first, so the earlier ranges still address the same characters.
    QString result = text;
    for (auto it = removed.crbegin(); it != removed.crend(); ++it)
        result.remove(it->location, it->length);
    return TextKit::trimWhitespaceAndNewlines(result);
}

} // namespace TagParser
