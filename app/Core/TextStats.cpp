/*
 * Counts a text in two passes adding to one total: code points in the Chinese ranges, then matches
 * of the English word pattern.
 */
#include "Core/TextStats.h"

#include "Core/PatternKit.h"

namespace TextStats {
namespace {

const std::optional<QRegularExpression> &englishWord()
{
    // "don't-stop" gives two matches, "don't" and "stop", as only one joint is allowed.
    static const std::optional<QRegularExpression> pattern =
        PatternKit::compile(QStringLiteral("[A-Za-z]+(?:['-][A-Za-z]+)?"));
    return pattern;
}

bool isChineseCharacter(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF);
}

} // namespace

int meaningfulCount(const QString &text)
{
    int count = 0;
    // UCS-4, because extension B characters take two UTF-16 units each.
    for (const char32_t c : text.toUcs4()) {
        if (isChineseCharacter(c))
            ++count;
    }
    if (const auto &pattern = englishWord()) {
        auto iterator = pattern->globalMatch(text);
        while (iterator.hasNext()) {
            iterator.next();
            ++count;
        }
    }
    return count;
}

} // namespace TextStats
