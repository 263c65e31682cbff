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
    QString cleaned = TextKit::trimWhitespaceAndNewlines(tag);
    const auto isEdgeCharacter = [](QChar c) { return c == u'#' || c == u'，' || c == u','; };
    qsizetype start = 0;
    qsizetype end = cleaned.size();
    while (start < end && isEdgeCharacter(cleaned.at(start)))
        ++start;
    while (end > start && isEdgeCharacter(cleaned.at(end - 1)))
        --end;
    cleaned = cleaned.mid(start, end - start);
    cleaned.replace(u'／', u'/');
    if (cleaned.isEmpty() || cleaned.startsWith(u'/') || cleaned.endsWith(u'/')
        || cleaned.contains(QLatin1String("//")))
        return std::nullopt;
    return cleaned;
}

} // namespace TagUtilities
