/*
 * Restyles lists of ranges in a small text of plain, italic and bold runs and checks the runs that
 * come out. Each case is compared twice: with a written description of the runs, and with a result
 * rebuilt character by character. A second test passes 200000 ranges, so that cost growing with
 * runs times ranges would show up as a test that takes far too long.
 */
#include "Editor/Markdown/StyledText.h"
#include "StyledTextDescription.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void makeBold(TextStyle &style)
{
    style.bold = true;
}

// The expected result built character by character: each character covered by any range is
// changed once.
StyledText restyledByCharacter(const StyledText &styled, const QList<TextRange> &ranges)
{
    std::vector<TextStyle> styles;
    for (qsizetype i = 0; i < styled.text().size(); ++i)
        styles.push_back(styled.styleAt(i));
    // Coverage is collected first and applied later, so a character inside two overlapping ranges
    // is still changed once.
    std::vector<bool> covered(styles.size(), false);
    for (const TextRange &range : ranges) {
        // Both ends are clamped to the text: {-3, 4} ends at 1 and covers only character 0, and
        // {9, 20} in ten characters covers only the last.
        for (qsizetype i = std::max<qsizetype>(range.location, 0);
             i < std::min(range.end(), styled.text().size()); ++i)
            covered[size_t(i)] = true;
    }
    StyledText expected;
    for (size_t i = 0; i < styles.size(); ++i) {
        if (covered[i])
            makeBold(styles[i]);
        // Characters arrive one by one, so comparing with the restyled text relies on equal
        // neighbouring styles counting as one run.
        expected.append(styled.text().at(qsizetype(i)), styles[i]);
    }
    return expected;
}

} // namespace

TEST(StyledText, RestylesManyRangesInOnePass)
{
    TextStyle italic;
    italic.italic = true;
    TextStyle bold;
    bold.bold = true;
    StyledText base;
    base.append(QStringLiteral("abc"));
    base.append(QStringLiteral("def"), italic);
    base.append(QStringLiteral("gh"), bold);
    base.append(QStringLiteral("ij"));

    struct Case {
        const char *name;
        QList<TextRange> ranges;
        QString runs;
    };
    // Positions in the base text are abc 0 to 2, def 3 to 5, gh 6 and 7, ij 8 and 9. So {2, 6}
    // takes in c, def and gh, where gh is bold already.
    const Case cases[] = {
        {"none", {}, QStringLiteral("abc{def|i}{gh|b}ij")},
        {"inside one run", {{1, 1}}, QStringLiteral("a{b|b}c{def|i}{gh|b}ij")},
        {"across runs, merging with a bold neighbour", {{2, 6}}, QStringLiteral("ab{c|b}{def|bi}{gh|b}ij")},
        {"several in one run", {{0, 1}, {2, 1}}, QStringLiteral("{a|b}b{c|b}{def|i}{gh|b}ij")},
        {"touching ranges", {{0, 2}, {2, 1}}, QStringLiteral("{abc|b}{def|i}{gh|b}ij")},
        {"overlapping ranges change once", {{3, 2}, {4, 2}}, QStringLiteral("abc{def|bi}{gh|b}ij")},
        {"empty and out-of-bounds ranges", {{-3, 4}, {5, 0}, {9, 20}}, QStringLiteral("{a|b}bc{def|i}{gh|b}i{j|b}")},
        {"the whole text", {{0, 10}}, QStringLiteral("{abc|b}{def|bi}{ghij|b}")},
    };
    for (const Case &c : cases) {
        StyledText styled = base;
        styled.restyle(c.ranges, makeBold);
        EXPECT_EQ(describe(styled), c.runs) << c.name;
        EXPECT_EQ(styled, restyledByCharacter(base, c.ranges)) << c.name;
    }
}

TEST(StyledText, RestylingHundredsOfThousandsOfRangesFinishes)
{
    // One range per run: restyling range by range would walk every run for every range.
    constexpr qsizetype count = 200000;
    StyledText styled(QStringLiteral("ab").repeated(count));
    QList<TextRange> ranges;
    // Each range covers one "a", which leaves bold and plain runs alternating: 400000 runs, the
    // last a plain "b" at 399999.
    for (qsizetype i = 0; i < count; ++i)
        ranges.append({2 * i, 1});
    styled.restyle(ranges, makeBold);
    ASSERT_EQ(styled.runs().size(), 2 * count);
    EXPECT_TRUE(styled.runs().first().style.bold);
    EXPECT_FALSE(styled.runs().last().style.bold);
    EXPECT_EQ(styled.runs().last().start, 2 * count - 1);
}
