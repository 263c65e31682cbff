/*
 * Provides character-level rules for digits, line ends and link destinations. Line splitting and
 * trimming share one newline test, so both agree on what ends a line.
 */
#include "Editor/Markdown/MarkdownTextKit.h"

#include "Core/Extensions/TextKit.h"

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
        // Tested before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a further 7 gives exactly the largest qint64 and passes, while an 8 lowers
        // the bound to 922337203685477579 and is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

namespace {

bool isNewlineCodePoint(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

bool isNewline(QChar c)
{
    return isNewlineCodePoint(c.unicode());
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
    // The rest is appended even when empty, so there is always at least one line: "" gives one
    // empty piece and "a\n" gives "a" and "".
    lines.append(text.mid(start));
    return lines;
}

QString trimNewlines(const QString &text)
{
    return TextKit::trimmed(text, isNewlineCodePoint);
}

std::optional<qsizetype> bareLinkDestinationEnd(const QString &text, qsizetype from)
{
    constexpr int maximumParenthesisDepth = 32;
    const auto isAsciiPunctuation = [](char16_t u) {
        return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60)
            || (u >= 0x7B && u <= 0x7E);
    };
    // Only a ")" met at depth 0 ends the destination. In "a(b)c)" the first ")" closes the inner
    // pair and the scan stops at index 5. In "a(b c" the blank stops it at depth 1, which makes no
    // destination.
    int depth = 0;
    qsizetype p = from;
    while (p < text.size()) {
        const QChar c = text.at(p);
        if (c == u'\\' && p + 1 < text.size() && isAsciiPunctuation(text.at(p + 1).unicode())) {
            p += 2;
            continue;
        }
        if (c == u'(') {
            if (++depth > maximumParenthesisDepth)
                return std::nullopt;
        } else if (c == u')') {
            if (depth == 0)
                break;
            --depth;
        } else if (c.unicode() <= 0x20) {
            break;
        }
        ++p;
    }
    if (depth != 0)
        return std::nullopt;
    // May equal `from`, which stands for an empty destination as in "[a]()".
    return p;
}

} // namespace MarkdownTextKit
