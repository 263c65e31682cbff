/*
 * Judges and cuts a memo body by an estimated line count. The CJK share of the opening characters
 * sets how many characters fill a line, each line costs its length over that width, and the sum is
 * held against collapseLineLimit. The preview counts the same way line by line until the limit is
 * passed, fills up with part of the next line, and then runs the cut text through the repairs for
 * colour spans, inline markers and tables.
 */
#include "Editor/Markdown/MemoBodyKit.h"

#include "Core/Extensions/TextKit.h"
#include "Editor/Markdown/MarkdownRegexKit.h"
#include "Editor/Markdown/MarkdownTextKit.h"

#include <QStringList>

namespace MemoBodyKit {

namespace {

constexpr qsizetype ratioSampleCharacters = 400;
constexpr double blankLineExtra = 0.5;

bool isCJKScalar(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7AF)
        || (c >= 0x3400 && c <= 0x4DBF);
}

double charactersPerLine(double cjkRatio)
{
    // Runs from 50 characters a line without CJK to 26 for CJK alone; a share of one half gives
    // 38.
    return (1.0 - cjkRatio) * 24.0 + 26.0;
}

bool isBlankLine(const QString &line)
{
    return TextKit::trimSpacesAndTabs(line).isEmpty();
}

double lineCost(const QString &line, double perLine)
{
    // Not rounded up: 75 characters at 50 a line cost 1.5. The floor of 1 makes short and empty
    // lines count as a whole one.
    return std::max(double(TextKit::graphemeCount(line)) / perLine, 1.0);
}

// Non-overlapping occurrences, found from the left.
qsizetype occurrences(const QString &text, const QString &marker)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + marker.size()))
        ++count;
    return count;
}

} // namespace

double estimatedCJKRatio(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QString sample = TextKit::graphemePrefix(text, ratioSampleCharacters);
    qsizetype all = 0;
    qsizetype cjk = 0;
    // The sample is cut by graphemes but counted in scalars, so a character built from several
    // scalars weighs more than once.
    for (const char32_t c : sample.toUcs4()) {
        ++all;
        if (isCJKScalar(c))
            ++cjk;
    }
    return all == 0 ? 0 : double(cjk) / double(all);
}

double estimatedRenderLines(const QString &text)
{
    const double perLine = charactersPerLine(estimatedCJKRatio(text));
    double total = 0;
    for (const QString &line : MarkdownTextKit::splitAtNewlines(text))
        total += lineCost(line, perLine) + (isBlankLine(line) ? blankLineExtra : 0);
    return total;
}

bool shouldCollapse(const QString &body)
{
    const QString trimmed = TextKit::trimWhitespaceAndNewlines(body);
    // The limit itself still fits: six short lines cost exactly 6.0 and stay open. The trim keeps
    // blank lines at the ends from tipping the sum.
    return !trimmed.isEmpty() && estimatedRenderLines(trimmed) > collapseLineLimit;
}

QString collapsedPreview(const QString &body)
{
    const QString trimmed = TextKit::trimWhitespaceAndNewlines(body);
    const QStringList lines = MarkdownTextKit::splitAtNewlines(trimmed);
    const double perLine = charactersPerLine(estimatedCJKRatio(trimmed));

    double total = 0;
    QStringList kept;
    qsizetype cut = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double cost = lineCost(lines.at(i), perLine);
        if (total + cost > collapseLineLimit) {
            cut = i;
            break;
        }
        kept.append(lines.at(i));
        total += cost + (isBlankLine(lines.at(i)) ? blankLineExtra : 0);
    }
    if (cut < 0)
        return trimmed;

    // Fill what is left of the last line from the line that did not fit.
    const double remaining = collapseLineLimit - total;
    // Can be negative, because a blank line's extra half is added after the limit test: five short
    // lines and a blank one make 6.5. With three short Latin lines kept, 3 lines remain and the
    // next one gives up to 150 characters.
    if (remaining > 0) {
        const auto characters = qsizetype(perLine * remaining);
        if (characters >= 1)
            kept.append(TextKit::trimSpacesAndTabs(TextKit::graphemePrefix(lines.at(cut), characters)));
    }
    QString preview = TextKit::trimWhitespaceAndNewlines(kept.join(u'\n'));
    preview = closeOpenColorSpan(preview);
    preview = trimUnclosedInlineMarkers(preview);
    preview = truncateUnclosedTable(preview);
    return preview + QStringLiteral("...");
}

QString closeOpenColorSpan(const QString &text)
{
    static const QRegularExpression opening =
        MarkdownRegexKit::regex(QStringLiteral("<span\\s+style=\"color:\\s*#[0-9A-Fa-f]{6}\">"));
    // Compares counts, not positions, and only six-digit hex colour spans count as opened: two of
    // them against one "</span>" get one more appended.
    const qsizetype opened = MarkdownRegexKit::countMatches(opening, text);
    const qsizetype closed = occurrences(text, QStringLiteral("</span>"));
    if (closed >= opened)
        return text;
    return text + QStringLiteral("</span>").repeated(opened - closed);
}

QString trimUnclosedInlineMarkers(const QString &text)
{
    QString result = text;
    for (const QString &marker : {QStringLiteral("**"), QStringLiteral("*"), QStringLiteral("`")}) {
        // An odd count means the last marker has no partner. A paired "**" adds an even number of
        // "*", so "**a** *b" has five and is cut before "*b", leaving "**a**".
        if (occurrences(result, marker) % 2 == 1)
            result.truncate(result.lastIndexOf(marker));
    }
    return TextKit::trimWhitespaceAndNewlines(result);
}

QString truncateUnclosedTable(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    const auto isTableLine = [&](qsizetype i) { return lines.at(i).contains(u'|'); };
    qsizetype last = lines.size() - 1;
    while (last >= 0 && !isTableLine(last))
        --last;
    // Needs three adjoining "|" lines ending at the last one found. Whether the table is complete
    // is not looked at, and whatever follows it is cut along with it.
    if (last < 2 || !isTableLine(last - 1) || !isTableLine(last - 2))
        return text;
    qsizetype start = last - 2;
    while (start > 0 && isTableLine(start - 1))
        --start;
    if (start == 0)
        return text;
    const QString above = TextKit::trimWhitespaceAndNewlines(lines.mid(0, start).join(u'\n'));
    // A text that is nothing but a table is kept, as cutting it would leave an empty preview.
    return above.isEmpty() ? text : above;
}

} // namespace MemoBodyKit
