/*
 * Exercises the text routines that search rests on: folding text into a key, finding one key in
 * another or in text that still has its ASCII capitals, and cutting a marked snippet around the
 * first hit. Offsets returned by indexOf are in UTF-16 units, whereas snippet context is measured
 * in grapheme clusters, so the cases mix emoji, flags and combining accents. The two indexOf tests
 * cover its two modes, and the snippet tests pass raw text and raw keywords.
 */
#include "Core/Storage/Search/SearchTextKit.h"

#include <gtest/gtest.h>

namespace {
// The count is of units, not of UTF-16 code units: 45 copies of a four-unit emoji make a string of
// length 180. A count of zero or less gives an empty string.
QString repeated(const QString &unit, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}
} // namespace

TEST(SearchTextKit, FindsKeysCaseInsensitivelyAndUnderCanonicalEquivalence)
{
    struct Case {
        QString haystack;
        QString needle;
        // Offset within the folded haystack, or -1 for no hit.
        qsizetype expected;
    };
    // The emoji takes two UTF-16 units and the space one, so "smile" starts at 3. In "aaaab" the
    // tries at 0 and 1 fail on their third letter, and the search must move on by one place to hit
    // at 2. The Greek pair needs capital sigma and both small forms to fold alike. An empty needle
    // gives -1, where QString::indexOf would give 0.
    const Case cases[] = {
        {QStringLiteral("Hello World"), QStringLiteral("WORLD"), 6},
        {QStringLiteral("cafe\u0301 noir"), QStringLiteral("CAF\u00C9"), 0},
        {QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301"), 0},
        {QStringLiteral("今天喝了咖啡"), QStringLiteral("咖啡"), 4},
        {QStringLiteral("ΣΟΦΟΣ"), QStringLiteral("σοφος"), 0},
        {QStringLiteral("aaaab"), QStringLiteral("aab"), 2},
        {QStringLiteral("abc"), QStringLiteral("abcd"), -1},
        {QStringLiteral("abc"), QString(), -1},
        {QStringLiteral("\U0001F600 smile"), QStringLiteral("SMILE"), 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SearchTextKit::indexOf(SearchTextKit::key(c.haystack), SearchTextKit::key(c.needle)), c.expected)
            << c.haystack.toStdString() << " / " << c.needle.toStdString();
    }
}

TEST(SearchTextKit, FindsKeysInTextsKeptWithTheirAsciiCapitals)
{
    struct Case {
        QString haystack;
        // Must already be folded; only the haystack may hold capitals.
        QString needleKey;
        qsizetype expected;
    };
    // Haystacks here differ from their keys in nothing but ASCII capitals; the é in the sixth case
    // is already lower-case and composed.
    const Case cases[] = {
        {QStringLiteral("Hello World"), QStringLiteral("world"), 6},
        {QStringLiteral("Hello World"), QStringLiteral("o w"), 4},
        {QStringLiteral("WORLD world"), QStringLiteral("world"), 0},
        {QStringLiteral("wOrLd"), QStringLiteral("world"), 0},
        {QStringLiteral("Price: 42 USD"), QStringLiteral("42 usd"), 7},
        {QStringLiteral("Caf\u00E9 au LAIT"), QStringLiteral("lait"), 8},
        {QStringLiteral("Zz"), QStringLiteral("zzz"), -1},
        {QStringLiteral("Hello"), QStringLiteral("helo"), -1},
    };
    // The final true makes indexOf lower ASCII capitals in the haystack while comparing, so the
    // raw text is passed without going through key().
    for (const Case &c : cases)
        EXPECT_EQ(SearchTextKit::indexOf(c.haystack, c.needleKey, true), c.expected) << c.haystack.toStdString();
}

TEST(SearchTextKit, SnippetsKeepFortyCharactersAroundTheFirstHit)
{
    const QString forty = repeated(QStringLiteral("x"), 40);
    struct Case {
        const char *name;
        QString text;
        QString keyword;
        QString expected;
    };
    // Dots appear only on a side where text was cut: ten characters before the early hit stay
    // whole, while 187 after it shrink to 40 plus dots, and exactly forty on a side gets none. A
    // hit found in folded form must be mapped back to the original text, which keeps its case and
    // its decomposed accent. The marks then widen to cluster borders, because closing them after
    // half a flag or before a combining circle would split one visible character.
    const Case cases[] = {
        {"early hit in a long body",
         repeated(QStringLiteral("a"), 10) + QStringLiteral("KEY") + repeated(QStringLiteral("b"), 187),
         QStringLiteral("key"),
         repeated(QStringLiteral("a"), 10) + QStringLiteral(">>>KEY<<<") + repeated(QStringLiteral("b"), 40)
             + QStringLiteral("...")},
        {"hit in the middle",
         repeated(QStringLiteral("y"), 60) + QStringLiteral("key") + repeated(QStringLiteral("y"), 60),
         QStringLiteral("key"),
         QStringLiteral("...") + repeated(QStringLiteral("y"), 40) + QStringLiteral(">>>key<<<")
             + repeated(QStringLiteral("y"), 40) + QStringLiteral("...")},
        {"exactly forty on both sides", forty + QStringLiteral("key") + forty, QStringLiteral("key"),
         forty + QStringLiteral(">>>key<<<") + forty},
        {"keeps the text's own case", QStringLiteral("Hello World"), QStringLiteral("world"),
         QStringLiteral("Hello >>>World<<<")},
        {"only the first hit", QStringLiteral("ab ab"), QStringLiteral("AB"), QStringLiteral(">>>ab<<< ab")},
        {"no hit gives the whole text", QStringLiteral("nothing here"), QStringLiteral("zzz"),
         QStringLiteral("nothing here")},
        {"Chinese", QStringLiteral("今天下午在咖啡馆写作"), QStringLiteral("咖啡"),
         QStringLiteral("今天下午在>>>咖啡<<<馆写作")},
        {"NFC keyword in NFD text", QStringLiteral("Un cafe\u0301 noir"), QStringLiteral("CAF\u00C9"),
         QStringLiteral("Un >>>cafe\u0301<<< noir")},
        {"a hit ending inside a cluster takes the cluster", QStringLiteral("xa\u20DDy"), QStringLiteral("a"),
         QStringLiteral("x>>>a\u20DD<<<y")},
        {"half a flag marks the whole flag", QStringLiteral("go \U0001F1E8\U0001F1F3 now"),
         QStringLiteral("\U0001F1E8"), QStringLiteral("go >>>\U0001F1E8\U0001F1F3<<< now")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchTextKit::makeSnippet(c.text, c.keyword), c.expected) << c.name;
}

TEST(SearchTextKit, SnippetContextCountsGraphemeClustersNotCodeUnits)
{
    // Emoji with a skin tone (four UTF-16 units each) and decomposed accents (two units):
    // forty clusters are kept whole on either side.
    const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD");
    const QString accent = QStringLiteral("e\u0301");
    // The hit starts at unit 180. Forty clusters are 160 units of thumbs on the left but 80 units
    // of accents on the right, and the five clusters left over on each side become dots. Counting
    // forty code units instead would keep only ten thumbs and twenty accents.
    const QString text = repeated(thumbs, 45) + QStringLiteral("重点") + repeated(accent, 45);
    EXPECT_EQ(SearchTextKit::makeSnippet(text, QStringLiteral("重点")),
              QStringLiteral("...") + repeated(thumbs, 40) + QStringLiteral(">>>重点<<<") + repeated(accent, 40)
                  + QStringLiteral("..."));
}
