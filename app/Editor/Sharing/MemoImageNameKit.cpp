/*
 * Builds a file name from the first line that has text: the line is trimmed, its separators are
 * replaced, it is cut to length, and the date stands in when nothing is left.
 */
#include "Editor/Sharing/MemoImageNameKit.h"

#include "Core/Extensions/TextKit.h"
#include "Core/TagParser.h"

#include <QLocale>

namespace MemoImageNameKit {
namespace {

constexpr qsizetype maximumCharacters = 30;

bool isHashOrSpace(char32_t c)
{
    return c == U'#' || c == U' ';
}

QString firstTextLine(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString stripped = TextKit::trimSpacesAndTabs(TagParser::removingInlineTags(line));
        if (!stripped.isEmpty())
            return stripped;
    }
    return {};
}

} // namespace

QString baseName(const QString &exportText, const QDate &date)
{
    QString name = TextKit::trimWhitespaceAndNewlines(TextKit::trimmed(firstTextLine(exportText), isHashOrSpace));
    // "Plan 1/2: go" becomes "Plan 1-2- go".
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    // Trimmed again because the cut can leave a space at the end.
    name = TextKit::trimWhitespaceAndNewlines(TextKit::graphemePrefix(name, maximumCharacters));
    // A chosen line of nothing but "#" and spaces ends here too; later lines are not tried.
    if (name.isEmpty())
        name = QStringLiteral("Zavelo_") + QLocale().toString(date.startOfDay(), QStringLiteral("yyyyMMdd_HHmmss"));
    return name;
}

} // namespace MemoImageNameKit
