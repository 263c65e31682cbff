/*
 * Turns typed search text into terms and matches names against tag lists. The matchers put both
 * sides through SearchTextKit::key(), so callers pass names as they are and get tags back in their
 * original spelling.
 */
#include "Window/SearchFieldKit.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Search/SearchTextKit.h"

#include <algorithm>

namespace SearchFieldKit {

QString normalisedQuery(const QString &text)
{
    QString replaced = text;
    replaced.replace(QChar(0xFF03), QLatin1Char('#'));
    return TextKit::trimSpacesAndTabs(replaced);
}

QStringList terms(const QString &query)
{
    QStringList result;
    QString current;
    for (const QChar c : query) {
        // Only these two characters split: a tab inside the query stays part of its term, while "a
        // b" with two spaces gives just "a" and "b".
        if (c == QChar(0x0020) || c == QChar(0x3000)) {
            if (!current.isEmpty())
                result.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

std::optional<QString> firstTagEqualTo(const QStringList &tags, const QString &name)
{
    const QString nameKey = SearchTextKit::key(name);
    for (const QString &tag : tags)
        if (SearchTextKit::key(tag) == nameKey)
            return tag;
    return std::nullopt;
}

QStringList tagsContaining(const QStringList &tags, const QString &key)
{
    if (key.isEmpty())
        return {};
    const QString needle = SearchTextKit::key(key);
    QStringList matches;
    for (const QString &tag : tags)
        if (SearchTextKit::contains(SearchTextKit::key(tag), needle))
            matches.append(tag);
    // Sorts the tags as spelled, not their keys, so "Zoo" comes before "apple".
    std::sort(matches.begin(), matches.end());
    return matches;
}

} // namespace SearchFieldKit
