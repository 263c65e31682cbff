#include "Core/Yaml/YamlScalarKit.h"

#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>

namespace YamlScalarKit {

namespace {

constexpr const char *nullPattern = R"(^(?:~|null|Null|NULL)?$)";
constexpr const char *boolPattern =
    R"(^(?:yes|Yes|YES|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF)$)";
constexpr const char *intPattern = R"(^(?:[-+]?0b[0-1_]+)"
                                   R"(|[-+]?0[0-7_]+)"
                                   R"(|[-+]?(?:0|[1-9][0-9_]*))"
                                   R"(|[-+]?0x[0-9a-fA-F_]+)"
                                   R"(|[-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+)$)";
// YAML 1.1 floats, plus the exponent form without a fraction (0e+0) that the writer
// produces and that later YAML readers also take for a number.
constexpr const char *floatPattern = R"(^(?:[-+]?[0-9][0-9_]*\.[0-9_]*(?:[eE][-+]?[0-9]+)?)"
                                     R"(|[-+]?\.[0-9_]+(?:[eE][-+]?[0-9]+)?)"
                                     R"(|[-+]?[0-9][0-9_]*[eE][-+]?[0-9]+)"
                                     R"(|[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+\.[0-9_]*)"
                                     R"(|[-+]?\.(?:inf|Inf|INF))"
                                     R"(|\.(?:nan|NaN|NAN))$)";
constexpr const char *timestampPattern =
    R"(^(?:[0-9]{4}-[0-9]{2}-[0-9]{2})"
    R"(|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}(?:[Tt]|[ \t]+)[0-9]{1,2}:[0-9]{2}:[0-9]{2}(?:\.[0-9]*)?)"
    R"((?:[ \t]*(?:Z|[-+][0-9]{1,2}(?::[0-9]{2})?))?)$)";

// A resolver pattern together with two cheap facts about every text it matches: the
// characters such a text can start with and its greatest length. Most scalars (names,
// identifiers, Chinese text) fail the facts at once, so the expression only runs where
// it can match; whatever it runs on, the expression alone decides.
class ScalarPattern {
public:
    ScalarPattern(const char *source, QLatin1StringView firstCharacters, qsizetype maxLength = -1)
        : m_expression(QString::fromLatin1(source), QRegularExpression::UseUnicodePropertiesOption),
          m_firstCharacters(firstCharacters), m_maxLength(maxLength)
    {
    }

    bool matches(const QString &text) const
    {
        if (!text.isEmpty() && !mayMatch(text))
            return false;
        return m_expression.match(text).hasMatch();
    }

private:
    bool mayMatch(const QString &text) const
    {
        if (m_maxLength >= 0 && text.size() > m_maxLength)
            return false;
        const char16_t first = text.front().unicode();
        return first < 0x80 && m_firstCharacters.contains(QLatin1Char(char(first)));
    }

    QRegularExpression m_expression;
    QLatin1StringView m_firstCharacters;
    qsizetype m_maxLength;
};

// "$" also matches before a final line feed, so a text may hold one more character than
// the longest word and start with that line feed when the pattern matches nothing at all.
struct Patterns {
    ScalarPattern null{nullPattern, QLatin1StringView("~nN\n"), 5};
    ScalarPattern boolean{boolPattern, QLatin1StringView("yYnNtTfFoO"), 6};
    ScalarPattern integer{intPattern, QLatin1StringView("-+0123456789")};
    ScalarPattern real{floatPattern, QLatin1StringView("-+.0123456789")};
    ScalarPattern timestamp{timestampPattern, QLatin1StringView("0123456789")};
};

// One set per thread, so no compiled program is ever shared between threads.
const Patterns &patterns()
{
    thread_local const Patterns instance;
    return instance;
}

// Splits an optional leading sign off `digits`; true for a minus sign.
bool takeSign(QString &digits)
{
    if (digits.startsWith(QLatin1Char('-'))) {
        digits.remove(0, 1);
        return true;
    }
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    return false;
}

// The magnitude of an unsigned numeral in `base`, or nothing on overflow or no digits.
std::optional<quint64> magnitude(const QString &digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> signedValue(quint64 magnitude, bool negative)
{
    constexpr quint64 maxPositive = static_cast<quint64>(std::numeric_limits<qint64>::max());
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min()
                                            : -static_cast<qint64>(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return static_cast<qint64>(magnitude);
}

// Base 60: "1:30:05" is (1 * 60 + 30) * 60 + 5; the last part may hold a fraction.
double sexagesimal(const QString &digits)
{
    double value = 0;
    for (const QString &part : digits.split(QLatin1Char(':')))
        value = value * 60 + part.toDouble();
    return value;
}

// printf's "%.*g" or "%.*e", always in the C locale.
QString printed(double value, std::chars_format format, int precision)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// The fewest digits that read back as exactly `value`, in the C locale.
QString printedShortest(double value, std::chars_format format)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

bool isPlainNull(const QString &text)
{
    return patterns().null.matches(text);
}

ScalarType resolvePlain(const QString &text)
{
    if (isPlainNull(text))
        return ScalarType::null;
    if (patterns().boolean.matches(text))
        return ScalarType::boolean;
    if (patterns().integer.matches(text))
        return ScalarType::integer;
    if (patterns().real.matches(text))
        return ScalarType::real;
    if (patterns().timestamp.matches(text))
        return ScalarType::timestamp;
    return ScalarType::text;
}

ScalarType typeOfTag(const QString &tag)
{
    if (tag == nullTag)
        return ScalarType::null;
    if (tag == boolTag)
        return ScalarType::boolean;
    if (tag == intTag)
        return ScalarType::integer;
    if (tag == floatTag)
        return ScalarType::real;
    if (tag == timestampTag)
        return ScalarType::timestamp;
    return ScalarType::text;
}

std::optional<bool> toBoolean(const QString &text)
{
    if (!patterns().boolean.matches(text))
        return std::nullopt;
    const QString lower = text.toLower();
    return lower == QLatin1String("yes") || lower == QLatin1String("true") || lower == QLatin1String("on");
}

std::optional<qint64> toInteger(const QString &text)
{
    if (!patterns().integer.matches(text))
        return std::nullopt;
    QString digits = text;
    digits.remove(QLatin1Char('_'));
    const bool negative = takeSign(digits);

    std::optional<quint64> value;
    if (digits.contains(QLatin1Char(':'))) {
        quint64 total = 0;
        for (const QString &part : digits.split(QLatin1Char(':'))) {
            const std::optional<quint64> partValue = magnitude(part, 10);
            if (!partValue || total > (std::numeric_limits<quint64>::max() - *partValue) / 60)
                return std::nullopt;
            total = total * 60 + *partValue;
        }
        value = total;
    } else if (digits.startsWith(QLatin1String("0b"))) {
        value = magnitude(digits.mid(2), 2);
    } else if (digits.startsWith(QLatin1String("0x"))) {
        value = magnitude(digits.mid(2), 16);
    } else if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) {
        value = magnitude(digits.mid(1), 8);
    } else {
        value = magnitude(digits, 10);
    }
    if (!value)
        return std::nullopt;
    return signedValue(*value, negative);
}

std::optional<double> toReal(const QString &text)
{
    if (const std::optional<qint64> integer = toInteger(text))
        return static_cast<double>(*integer);
    if (!patterns().real.matches(text))
        return std::nullopt;
    QString digits = text;
    digits.remove(QLatin1Char('_'));
    const QString lower = digits.toLower();
    if (lower == QLatin1String(".nan"))
        return std::numeric_limits<double>::quiet_NaN();
    const bool negative = takeSign(digits);
    const double sign = negative ? -1.0 : 1.0;
    if (lower.endsWith(QLatin1String(".inf")))
        return sign * std::numeric_limits<double>::infinity();
    if (digits.contains(QLatin1Char(':')))
        return sign * sexagesimal(digits);
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return sign * value;
}

QString formatInteger(qint64 value)
{
    return QString::number(value);
}

QString formatBoolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString formatReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral(".nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-.inf") : QStringLiteral(".inf");

    // to_chars rather than printf: the process locale (set from the user's environment)
    // must never turn the decimal point into a comma.
    const QString general = printed(value, std::chars_format::general, 17);
    if (general.right(5).contains(QLatin1Char('e')))
        return general;

    // Shortest rather than a fixed 15 digits, so 1/3 or 0.1 + 0.2 read back as the same
    // number; a value that 15 digits carry gets the same digits either way. The mantissa
    // has no trailing zeros.
    const QString scientific = printedShortest(value, std::chars_format::scientific);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const QString mantissa = scientific.left(e);
    const QChar exponentSign = scientific.at(e + 1);
    QString exponent = scientific.mid(e + 2);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return mantissa + QLatin1Char('e') + exponentSign + exponent;
}

} // namespace YamlScalarKit
