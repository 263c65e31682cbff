/*
 * Picks tags for a text by plain substring search, without any index. suggestion() trims the text,
 * turns away short ones, excludes the tags already written in it and takes the first of ranked().
 * ranked() gathers the tags with a piece in the text and sorts those; only when there are none
 * does it sort all candidates by recency and use.
 */
#include "Editor/DayFeed/QuietTagRanking.h"

#include "Core/Extensions/TextKit.h"
#include "Core/TagParser.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace QuietTagRanking {
namespace {

QString lowered(const QString &text)
{
    // The search is case-sensitive, so text and tag must both pass through this same locale's
    // lowering to meet.
    return QLocale().toLower(text);
}

QStringList pieces(const QString &tag)
{
    static const QRegularExpression separators(QStringLiteral("[-_ ]"));
    QStringList result;
    for (const QString &part : tag.split(u'/')) {
        for (const QString &piece : part.split(separators)) {
            const QString trimmed = TextKit::trimWhitespaceAndNewlines(piece);
            // "work/team-a" gives "work" and "team"; "a" is dropped, as one letter would turn up
            // in many unrelated texts. A tag made only of such pieces yields an empty list and so
            // never counts as mentioned.
            if (TextKit::graphemeCount(trimmed) >= 2)
                result.append(trimmed);
        }
    }
    return result;
}

bool mentions(const QString &loweredText, const QString &tag)
{
    const QStringList parts = pieces(tag);
    return std::any_of(parts.begin(), parts.end(),
                       [&](const QString &piece) { return loweredText.contains(lowered(piece)); });
}

// Whether `text` has fewer than `count` characters (grapheme clusters). A long text is
// segmented only at its start: a boundary there depends on nothing after it, and the text
// goes on past the last one.
bool hasFewerCharacters(const QString &text, qsizetype count)
{
    constexpr qsizetype start = 64;
    if (text.size() > start) {
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text.constData(), start);
        qsizetype inside = 0;
        while (boundaries.toNextBoundary() != -1 && boundaries.position() < start)
            ++inside;
        // Each boundary before unit 64 ends one character, and one more goes on past the last of
        // them: for a count of 4, three boundaries are enough. The slice's own end is not counted,
        // as it may cut a character. With too few boundaries the whole text is counted below.
        if (inside + 1 >= count)
            return false;
    }
    return TextKit::graphemeCount(text) < count;
}

QStringList tagsOf(const QList<SearchIndex::TagStatistic> &entries)
{
    QStringList result;
    result.reserve(entries.size());
    for (const auto &entry : entries)
        result.append(entry.tag);
    return result;
}

} // namespace

QStringList ranked(const QString &text, const QSet<QString> &excluded, const QList<SearchIndex::TagStatistic> &tags)
{
    const QString loweredText = lowered(text);
    QList<SearchIndex::TagStatistic> candidates;
    QList<SearchIndex::TagStatistic> matches;
    for (const auto &entry : tags) {
        if (excluded.contains(entry.tag))
            continue;
        candidates.append(entry);
        if (mentions(loweredText, entry.tag))
            matches.append(entry);
    }
    if (!matches.isEmpty()) {
        std::stable_sort(matches.begin(), matches.end(), [&](const auto &a, const auto &b) {
            // The whole tag is sought with its separators. "the team at work" mentions "work/team"
            // by its pieces only, so a plain "work" ranks ahead of it although shorter.
            const bool aWhole = loweredText.contains(lowered(a.tag));
            const bool bWhole = loweredText.contains(lowered(b.tag));
            if (aWhole != bWhole)
                return aWhole;
            const qsizetype aLength = TextKit::graphemeCount(a.tag);
            const qsizetype bLength = TextKit::graphemeCount(b.tag);
            if (aLength != bLength)
                return aLength > bLength;
            if (a.count != b.count)
                return a.count > b.count;
            return a.latestDate > b.latestDate;
        });
        return tagsOf(matches);
    }
    // Stable, so tags equal in both date and count keep the order they were given in.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
        if (a.latestDate != b.latestDate)
            return a.latestDate > b.latestDate;
        return a.count > b.count;
    });
    return tagsOf(candidates);
}

QStringList suggestion(const QString &text, const QList<SearchIndex::TagStatistic> &tags)
{
    const QString trimmed = TextKit::trimWhitespaceAndNewlines(text);
    if (hasFewerCharacters(trimmed, minimumLength))
        return {};
    const QStringList written = TagParser::tags(text);
    const QStringList best = ranked(trimmed, QSet<QString>(written.begin(), written.end()), tags);
    return best.isEmpty() ? QStringList() : QStringList{best.first()};
}

} // namespace QuietTagRanking
