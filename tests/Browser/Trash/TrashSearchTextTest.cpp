/*
 * Checks that a search ignoring case finds its first hit and reports it in positions of the text
 * as shown. The query is folded first, and the hit's start and length are then used to cut the
 * mark out of the shown text.
 */
#include "Browser/Trash/TrashSearchText.h"
#include "support/QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

struct HitCase {
    QString text;
    QString query;
    QString marked; // empty: no mark
};

class TrashSearchTextHitTest : public ::testing::TestWithParam<HitCase> {};

// The mark covers the characters as shown, even where lower-casing changed the length.
TEST_P(TrashSearchTextHitTest, MarksTheFirstHitInShownCharacters)
{
    const HitCase &c = GetParam();
    const TrashSearchText text(c.text);
    const auto hit = text.firstHit(TrashSearchText::foldedQuery(c.query));
    if (c.marked.isEmpty()) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(text.shown().mid(hit->start, hit->length), c.marked);
}

// Lower-casing "İ" gives two characters, so "stan" starts at 2 in the folded text but at 1 in the
// shown one. The emoji takes two QChars, and the mark must cover both.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrashSearchTextHitTest,
    ::testing::Values(HitCase{QStringLiteral("İstanbul"), QStringLiteral("stan"), QStringLiteral("stan")},
                      HitCase{QStringLiteral("İstanbul"), QStringLiteral("i̇s"), QStringLiteral("İs")},
                      HitCase{QStringLiteral("Meeting notes"), QStringLiteral("NOTES"), QStringLiteral("notes")},
                      HitCase{QStringLiteral("Meeting notes"), QStringLiteral("e"), QStringLiteral("e")},
                      HitCase{QStringLiteral("Meeting notes"), QString(), QString()},
                      HitCase{QStringLiteral("Café"), QStringLiteral("cafe\u0301"), QStringLiteral("Café")},
                      HitCase{QStringLiteral("a😀b"), QStringLiteral("😀"), QStringLiteral("😀")}));

// The cases above compare the marked text, which is "e" for any of the three in "Meeting notes"
// (1, 2 and 11), so the position is checked here.
TEST(TrashSearchTextTest, FirstOfSeveralHitsStartsAtTheFirst)
{
    const TrashSearchText text(QStringLiteral("Meeting notes"));
    const auto hit = text.firstHit(QStringLiteral("e"));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->start, 1);
}

} // namespace
