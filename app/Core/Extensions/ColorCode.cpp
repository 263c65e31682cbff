#include "Core/Extensions/ColorCode.h"

#include "Core/Extensions/TextKit.h"

#include <QChar>

namespace ColorCode {
namespace {

QColor fromRgbBits(quint64 bits)
{
    return QColor::fromRgb(int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF), int(bits & 0xFF));
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isAlphanumeric(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Drops every code point that is not a letter, mark or number from both ends.
QString trimNonAlphanumerics(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    qsizetype start = 0;
    qsizetype end = points.size();
    while (start < end && !isAlphanumeric(points.at(start)))
        ++start;
    while (end > start && !isAlphanumeric(points.at(end - 1)))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + start), end - start);
}

} // namespace

std::optional<QColor> fromHexLenient(const QString &text)
{
    const QString code = trimNonAlphanumerics(text);
    if (TextKit::graphemeCount(code) != 6)
        return std::nullopt;
    // Read like a text scanner: an optional "0x", then hexadecimal digits up to the first
    // other character.
    qsizetype position = 0;
    if (code.size() > 2 && code.at(0) == u'0' && (code.at(1) == u'x' || code.at(1) == u'X')
        && hexDigitValue(code.at(2)) >= 0)
        position = 2;
    quint64 value = 0;
    qsizetype digits = 0;
    for (; position < code.size(); ++position, ++digits) {
        const int digit = hexDigitValue(code.at(position));
        if (digit < 0)
            break;
        value = value * 16 + quint64(digit);
    }
    if (digits == 0)
        return std::nullopt;
    return fromRgbBits(value);
}

std::optional<QColor> fromHexStrict(const QString &text)
{
    QString code = TextKit::trimWhitespaceAndNewlines(text);
    if (code.startsWith(u'#'))
        code.remove(0, 1);
    if (TextKit::graphemeCount(code) != 6)
        return std::nullopt;
    qsizetype position = 0;
    bool negative = false;
    if (code.at(0) == u'+' || code.at(0) == u'-') {
        negative = code.at(0) == u'-';
        position = 1;
    }
    if (position == code.size())
        return std::nullopt;
    qint64 value = 0;
    for (; position < code.size(); ++position) {
        const int digit = hexDigitValue(code.at(position));
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    // A negative number gives the bits of its two's-complement form.
    return fromRgbBits(quint64(negative ? -value : value));
}

} // namespace ColorCode
