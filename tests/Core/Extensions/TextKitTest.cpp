/*
 * Covers the Unicode-aware text helpers: comparison and hashing under canonical equivalence,
 * trimming, cutting at grapheme boundaries, UUID text and strict integer parsing. The inputs are
 * chosen where counting or comparing plain UTF-16 units would give another answer.
 */
#include "Core/Extensions/TextKit.h"

#include <gtest/gtest.h>

TEST(TextKit, CanonicalEquivalenceComparesAndHashesNfcAndNfdAlike)
{
    const QString composed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // QString compares code units, so one unit U+00E9 differs from "e" followed by U+0301 although
    // both display the same.
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(TextKit::canonicallyEqual(composed, decomposed));
    // Equal strings have to hash alike, or a hash table keyed by this equality would miss entries.
    EXPECT_EQ(TextKit::canonicalHash(composed), TextKit::canonicalHash(decomposed));
    EXPECT_FALSE(TextKit::canonicallyEqual(QStringLiteral("Cafe"), QStringLiteral("cafe")));
}

TEST(TextKit, TheTwoTrimSetsDiffer)
{
    struct Case {
        QString input;
        QString spacesAndTabs;
        QString whitespaceAndNewlines;
    };
    // The ideographic space U+3000 and the no-break space U+00A0 are trimmed by both functions.
    // Line breaks, including U+2028 and U+0085, go only with the newline set; inner spaces stay.
    const Case cases[] = {
        {QStringLiteral(" \tabc\t "), QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("\nabc\r\n"), QStringLiteral("\nabc\r\n"), QStringLiteral("abc")},
        {QStringLiteral("\u3000abc\u00A0"), QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("\u2028abc\u0085"), QStringLiteral("\u2028abc\u0085"), QStringLiteral("abc")},
        {QStringLiteral("   "), QString(), QString()},
        {QStringLiteral("a b"), QStringLiteral("a b"), QStringLiteral("a b")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TextKit::trimSpacesAndTabs(c.input), c.spacesAndTabs) << c.input.toStdString();
        EXPECT_EQ(TextKit::trimWhitespaceAndNewlines(c.input), c.whitespaceAndNewlines) << c.input.toStdString();
    }
}

TEST(TextKit, GraphemeClustersAreNeverCut)
{
    // Emoji with skin tone (two surrogate pairs), a flag, e + combining acute, CJK.
    const QString text = QStringLiteral("\U0001F44D\U0001F3FD\U0001F1E8\U0001F1F3e\u0301\u4E2D");
    // Four clusters in eleven UTF-16 units: 4 for the toned emoji, 4 for the flag, 2 for the
    // accented e and 1 for the CJK character.
    EXPECT_EQ(TextKit::graphemeCount(text), 4);
    EXPECT_EQ(TextKit::graphemePrefix(text, 1), QStringLiteral("\U0001F44D\U0001F3FD"));
    EXPECT_EQ(TextKit::graphemePrefix(text, 3), QStringLiteral("\U0001F44D\U0001F3FD\U0001F1E8\U0001F1F3e\u0301"));
    // A count beyond the end yields the whole text.
    EXPECT_EQ(TextKit::graphemePrefix(text, 10), text);
    EXPECT_EQ(TextKit::graphemeSuffix(text, 2), QStringLiteral("e\u0301\u4E2D"));
    // Index 1 lies inside the first cluster, which spans units 0 to 4, so the boundaries around it
    // are 0 and 4.
    EXPECT_EQ(TextKit::graphemeBoundaryAtOrBefore(text, 1), 0);
    EXPECT_EQ(TextKit::graphemeBoundaryAtOrAfter(text, 1), 4);
    EXPECT_EQ(TextKit::graphemeCount(QString()), 0);
}

TEST(TextKit, UuidTextIsUpperCaseWithHyphens)
{
    const QString uuid = TextKit::newUuidText();
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_EQ(uuid.count(QLatin1Char('-')), 4);
    EXPECT_NE(uuid, TextKit::newUuidText());
}

TEST(TextKit, DecimalIntegersTakeAnOptionalSignAndAsciiDigitsOnly)
{
    // The largest qint64 parses, and one more gives no value instead of wrapping round.
    // Surrounding spaces are refused, not trimmed.
    const QList<std::pair<QString, std::optional<qint64>>> cases = {
        {QStringLiteral("950"), 950},
        {QStringLiteral("0950"), 950},
        {QStringLiteral("+950"), 950},
        {QStringLiteral("-4"), -4},
        {QStringLiteral("9223372036854775807"), 9223372036854775807LL},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("++1"), std::nullopt},
        {QStringLiteral(" 1"), std::nullopt},
        {QStringLiteral("1 "), std::nullopt},
        {QStringLiteral("1.0"), std::nullopt},
        {QStringLiteral("\u0661"), std::nullopt}, // Arabic-Indic digit one
        {QStringLiteral("0x10"), std::nullopt},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(TextKit::decimalInteger(text), value) << text.toStdString();
}
