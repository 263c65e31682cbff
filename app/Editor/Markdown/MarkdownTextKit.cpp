#include "Editor/Markdown/MarkdownTextKit.h"

#include <limits>

namespace MarkdownTextKit {

std::optional<qint64> parseDecimal(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringList splitAtNewlines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QString trimNewlines(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isNewline(text.at(start)))
        ++start;
    while (end > start && isNewline(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace MarkdownTextKit
