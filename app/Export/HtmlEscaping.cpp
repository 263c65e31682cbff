/*
 * Replaces characters that HTML reads as markup with entities.
 */
#include "Export/HtmlEscaping.h"

namespace HtmlEscaping {

QString angleBrackets(const QString &text)
{
    QString escaped = text;
    // The ampersand goes first; done last, it would turn the "&lt;" made from "<" into "&amp;lt;".
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

QString attribute(const QString &text)
{
    return angleBrackets(text).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

} // namespace HtmlEscaping
