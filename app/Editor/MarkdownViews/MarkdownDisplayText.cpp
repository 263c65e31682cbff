#include "Editor/MarkdownViews/MarkdownDisplayText.h"

#include <QRegularExpression>

namespace MarkdownDisplayText {

// Rewrites a copy: "@[[42|Plan]]" becomes "**@Plan**", while a reference with an empty identity or
// title does not match and stays as written.
QString displayMentions(const QString &text)
{
    static const QRegularExpression mention(QStringLiteral(R"(@\[\[[^\]|]+\|([^\]]+)\]\])"));
    // Spares texts without a reference the regular expression.
    if (!text.contains(QStringLiteral("@[[")))
        return text;
    QString result = text;
    return result.replace(mention, QStringLiteral("**@\\1**"));
}

QString withHardLineBreaks(const QString &text)
{
    QString result = text;
    return result.replace(QLatin1Char('\n'), QStringLiteral("  \n"));
}

} // namespace MarkdownDisplayText
