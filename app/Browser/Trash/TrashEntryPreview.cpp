/*
 * Turns a memo's body and tags into the short texts of a trash row; tagLine() builds on
 * visibleTags(), so both leave out the same tags.
 */
#include "Browser/Trash/TrashEntryPreview.h"

#include "Core/Extensions/TextKit.h"

namespace TrashEntryPreview {

QString previewOf(const QString &body)
{
    QString text = TextKit::trimWhitespaceAndNewlines(body);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Counted after trimming: 150 characters stay whole, while 151 become the first 150 plus the
    // three dots.
    if (TextKit::graphemeCount(text) > maxCharacters)
        return TextKit::graphemePrefix(text, maxCharacters) + QStringLiteral("...");
    return text;
}

QStringList visibleTags(const QStringList &tags)
{
    QStringList visible;
    for (const QString &tag : tags) {
        if (!tag.startsWith(QLatin1Char('_')))
            visible.append(tag);
    }
    return visible;
}

QString tagLine(const QStringList &tags)
{
    QStringList marked;
    for (const QString &tag : visibleTags(tags))
        marked.append(QLatin1Char('#') + tag);
    return marked.join(QLatin1Char(' '));
}

} // namespace TrashEntryPreview
