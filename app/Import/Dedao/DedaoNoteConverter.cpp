/*
 * Converts a decoded note into a memo draft: a body put together from title, content and quote,
 * plus tags placed under the root tag. Image markup is stripped from content and quote before they
 * are judged empty. A note without an id or a readable creation time yields no draft.
 */
#include "Import/Dedao/DedaoNoteConverter.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/TextKit.h"

#include <QRegularExpression>

namespace DedaoNoteConverter {

std::optional<Draft> draft(const DedaoNote &note)
{
    if (!note.noteId || note.noteId->isEmpty() || !note.createdAt)
        return std::nullopt;
    const std::optional<QDateTime> created = DateFormatters::isoDateTime().date(*note.createdAt);
    if (!created)
        return std::nullopt;

    // Stripping comes before trimming, so content made only of images ends up empty and gets the
    // placeholder below.
    const QString content = TextKit::trimWhitespaceAndNewlines(stripImages(note.content.value_or(QString())));
    const QString title = TextKit::trimWhitespaceAndNewlines(note.title.value_or(QString()));
    const QString quote = TextKit::trimWhitespaceAndNewlines(stripImages(note.refContent.value_or(QString())));

    QStringList parts;
    if (!title.isEmpty())
        parts.append(QStringLiteral("## ") + title);
    parts.append(content.isEmpty() ? imageOnlyPlaceholder : content);
    if (!quote.isEmpty()) {
        // Each line needs its own marker to stay in the quote: "a\nb" becomes "> a\n> b".
        QStringList lines = quote.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line.prepend(QStringLiteral("> "));
        parts.append(QStringLiteral("---\n\n") + lines.join(QLatin1Char('\n')));
    }

    QStringList names;
    for (const DedaoTag &tag : note.tags.value_or(QList<DedaoTag>()))
        names.append(tag.name);

    Draft result;
    result.sourceId = *note.noteId;
    result.date = *created;
    result.time = DateFormatters::timeOnly().string(*created);
    result.tags = sanitizedTags(names);
    result.body = parts.join(QStringLiteral("\n\n"));
    result.isImageOnly = content.isEmpty();
    return result;
}

QString stripImages(const QString &text)
{
    if (text.isEmpty())
        return text;
    static const QRegularExpression image(QStringLiteral(R"(!\[[^\]]*\]\([^)]*\))"));
    static const QRegularExpression lineFeeds(QStringLiteral("\n{3,}"));
    QString result = text;
    result.remove(image);
    // Removing an image from a line of its own leaves four line feeds between its neighbours; they
    // shrink to two, one blank line.
    result.replace(lineFeeds, QStringLiteral("\n\n"));
    return result;
}

QStringList sanitizedTags(const QStringList &names)
{
    QStringList tags{rootTag};
    for (const QString &name : names) {
        QString cleaned = TextKit::trimWhitespaceAndNewlines(name);
        // A full-width slash replaces "/" so that a name like "a/b" stays one level below the root
        // instead of making two.
        cleaned.replace(QLatin1Char('/'), QChar(0xFF0F));
        cleaned.remove(QLatin1Char('#'));
        if (cleaned.isEmpty() || cleaned == rootTag)
            continue;
        const QString tag = rootTag + QLatin1Char('/') + cleaned;
        // Checked after cleaning, since "#a" and "a" become the same tag.
        if (!tags.contains(tag))
            tags.append(tag);
    }
    return tags;
}

} // namespace DedaoNoteConverter
