/*
 * Checks the text helpers of a memo card against fixed inputs: hit counting, link removal,
 * folding, and the date, mood and audio checks. No widget is built. The table tests run through
 * all their rows and print the failing input, so one bad row does not hide the others.
 */
#include "Editor/Card/MemoCardText.h"

#include <gtest/gtest.h>

namespace {

struct CountCase {
    const char *text;
    const char *query;
    int expected;
};

TEST(MemoCardTextTest, CountsNonOverlappingCaseInsensitiveHitsOfTheTrimmedQuery)
{
    // The query loses its outer spaces first, and each hit is used up whole: "AAAA" holds "aa" at
    // 0 and at 2, while "aaa" has a single letter left after its first hit. A query of spaces is
    // empty once trimmed and counts 0.
    const CountCase cases[] = {
        {"AAAA", " aa ", 2}, {"aaa", "aa", 1}, {"Hello hello HELLO", "hello", 3},
        {"text", "   ", 0},  {"", "a", 0},     {"咖啡和咖啡", "咖啡", 2},
        {"abc", "x", 0},
    };
    for (const CountCase &c : cases)
        EXPECT_EQ(MemoCardText::matchCount(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.expected)
            << c.text << " / " << c.query;
}

struct StripCase {
    const char *text;
    const char *expected;
};

TEST(MemoCardTextTest, StripsBareLinksButNeverLeavesABlankText)
{
    const StripCase cases[] = {
        // No link: unchanged, double spaces included.
        {"no  links\n\n\n here", "no  links\n\n\n here"},
        // Only a link: stripping would leave nothing.
        {"https://example.com", "https://example.com"},
        // Removed links collapse space runs and line feed runs.
        {"see https://a.com/x  and  more", "see and more"},
        {"one\nhttps://a.com\n\n\ntwo", "one\n\ntwo"},
        {"a https://a.com b https://b.org c", "a b c"},
    };
    for (const StripCase &c : cases)
        EXPECT_EQ(MemoCardText::stripBareURLs(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(MemoCardTextTest, CollapsesBeforeRemovingLinks)
{
    QString longBody;
    for (int line = 0; line < 20; ++line)
        longBody += QStringLiteral("第 %1 行 https://example.com/%1\n").arg(line);
    // The long body is cut first and the links go afterwards, so the closing dots stay at the end
    // of what is shown.
    const QString shown = MemoCardText::displayText(longBody, true, false, true);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("https://")));
    EXPECT_EQ(MemoCardText::displayText(longBody, true, true, false), longBody);
}

TEST(MemoCardTextTest, HeaderDateAndMood)
{
    EXPECT_EQ(MemoCardText::headerDateText(QDate(2026, 5, 26), QStringLiteral("14:03")),
              QStringLiteral("2026.5.26 14:03"));
    // Month and day are not padded, and an empty time still leaves the space after the date.
    EXPECT_EQ(MemoCardText::headerDateText(QDate(2026, 12, 1), QString()), QStringLiteral("2026.12.1 "));
    EXPECT_EQ(MemoCardText::moodEmoji(1), QStringLiteral("\U0001F60A"));
    EXPECT_EQ(MemoCardText::moodEmoji(5), QStringLiteral("\U0001F525"));
    // Both neighbours of the range 1 to 5, and a negative number, give an empty string.
    for (const qint64 mood : {0, 6, -1})
        EXPECT_TRUE(MemoCardText::moodEmoji(mood).isEmpty()) << mood;
    EXPECT_TRUE(MemoCardText::isAudioAttachment(QStringLiteral("rec.MP3")));
    EXPECT_FALSE(MemoCardText::isAudioAttachment(QStringLiteral("photo.png")));
}

} // namespace
