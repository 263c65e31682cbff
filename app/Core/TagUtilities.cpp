/*
 * Tidies tag text in two independent ways: a list is trimmed and freed of repeats, a single typed
 * tag is stripped and checked.
 */
#include "Core/TagUtilities.h"

#include "Core/Extensions/TextKit.h"

#include <QSet>

namespace TagUtilities {

QStringList uniqueTags(const QStringList &tags)
{
    QStringList result;
    QSet<QString> seen; // NFC forms of the kept tags
    for (const QString &tag : tags) {
        const QString trimmed = TextKit::trimWhitespaceAndNewlines(tag);
        if (trimmed.isEmpty())
            continue;
        // The NFC form serves only for comparing; the list keeps the spelling met first.
        const QString key = TextKit::nfc(trimmed);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(trimmed);
    }
    return result;
}

std::optional<QString> cleanTag(const QString &tag)
{
    const auto isEdgeCharacter = [](char32_t c) { return c == U'#' || c == U'，' || c == U','; };
    QString cleaned = TextKit::trimmed(TextKit::trimWhitespaceAndNewlines(tag), isEdgeCharacter);
    // Comes before the checks so that a full-width slash counts too: "#a／" becomes "a/" and is
    // refused.
    cleaned.replace(u'／', u'/');
    if (cleaned.isEmpty() || cleaned.startsWith(u'/') || cleaned.endsWith(u'/')
        || cleaned.contains(QLatin1String("//")))
        return std::nullopt;
    return cleaned;
}

} // namespace TagUtilities
