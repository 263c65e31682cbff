/*
 * Checks how tags are found in memo text, located, masked and removed, and how single tags are
 * tidied. Most tests run a table of inputs with their expected results and print the input when
 * one fails. Positions count UTF-16 units of the original text, which holds because masking
 * replaces code, markup and colours with blanks of equal length. Finding, masking and removing are
 * therefore tested on some of the same texts.
 */
#include "Core/TagParser.h"
#include "Core/TagUtilities.h"

#include <gtest/gtest.h>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(u(item));
    return result;
}
} // namespace

TEST(TagParser, RecognisesTagsAndIgnoresLookAlikes)
{
    struct Case {
        const char *text;
        QStringList tags;
    };
    // A tag can't start right after a letter, so "a#b" has none and "#a#b" only the first.
    // Full-width punctuation ends a tag, while an ASCII comma may stand inside it. A slash must
    // have text on both sides.
    const Case cases[] = {
        {"", {}},
        {"#a #b", list({"a", "b"})},
        {"#a #b #a", list({"a", "b"})},
        {"a#b", {}},
        {"#a#b", list({"a"})},
        {"#a. #b！ #c，d #e、 #f<br>", list({"a", "b", "c", "e", "f"})},
        {"#a,b", list({"a,b"})},
        {"#工作/项目-1_x:y", list({"工作/项目-1_x:y"})},
        {"line one\n#next", list({"next"})},
        {"`#code` and ```\n#fenced\n``` <span style=\"x\">#html</span>", list({"html"})},
        {"<p style=\"color: #FF8800\">text</p> color: #AABBCC", {}},
        {"`code` #after", list({"after"})},
        {"#/a #a/ #a//b #a=b #a\"b #it's #a/b", list({"a/b"})},
        // Nine letters alone on a line read as a heading; eight, or company on the line, do not.
        {"#abcdefghi", {}},
        {"  #abcdefghi  \nbody", {}},
        {"#abcdefgh", list({"abcdefgh"})},
        {"#abcdefghi more", list({"abcdefghi"})},
        {"x #abcdefghi", list({"abcdefghi"})},
        {"#abcde/fghi", list({"abcde/fghi"})},
        {"a\r\n\t #abcdefghi \r\nb", {}},
        {"a\u2029#abcdefghi\u2029b #abcdefghij", list({"abcdefghij"})},
        // Case counts; canonically equal spellings are one tag.
        {"#Tag #tag", list({"Tag", "tag"})},
        {"#caf\u00e9 #cafe\u0301", list({"caf\u00e9"})},
        {"#a\u2028#b", list({"a", "b"})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TagParser::tags(u(c.text)), c.tags) << c.text;
}

TEST(TagParser, RangesAddressTheInputText)
{
    using R = TagParser::TextRange;
    // The full range takes in the space before the tag, from 1 to 4; the tag range starts after
    // the "#" at 3.
    EXPECT_EQ(TagParser::matches(u("x #ab")),
              QList<TagParser::Match>({{u("ab"), R{1, 4}, R{3, 2}}}));

    // An emoji (two UTF-16 units) blanked inside inline code shifts nothing.
    const QString text = u("`😀` #tag rest");
    const QList<TagParser::Match> found = TagParser::matches(text);
    ASSERT_EQ(found.size(), 1);
    // The backticks and the emoji fill units 0 to 3, so the match starts at the space, 4, and has
    // five units.
    EXPECT_EQ(found[0].fullRange, (R{4, 5}));
    EXPECT_EQ(text.mid(found[0].tagRange.location, found[0].tagRange.length), u("tag"));
    EXPECT_EQ(TagParser::removingInlineTags(text), u("`😀` rest"));
    EXPECT_EQ(TagParser::maskedForTagParsing(text), u("     #tag rest"));
}

TEST(TagParser, MatchesWithinARangeOnly)
{
    const QString text = u("#one two #three\n#four");
    // The range's start counts as the start of the text.
    const QList<TagParser::Match> found = TagParser::matches(text, TagParser::TextRange{9, 6});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].tag, u("three"));
    // Positions count from the start of the whole text, not of the range.
    EXPECT_EQ(found[0].tagRange, (TagParser::TextRange{10, 5}));
    // A range running past the end is cut to the text.
    EXPECT_EQ(TagParser::matches(text, TagParser::TextRange{16, 100}).size(), 1);
    // A range that starts beyond the end yields nothing.
    EXPECT_TRUE(TagParser::matches(text, TagParser::TextRange{400, 5}).isEmpty());
}

TEST(TagParser, MaskingKeepsLineBreaksAndLength)
{
    const QString text = u("a <b>\r\n```x\ny```\n`z` color: #123456 end");
    // Blank runs as long as what they replace: the space and "<b>" make 4, "`z`" makes 3, and the
    // colour setting makes 14.
    const QString blank3(3, u' '), blank4(4, u' '), blank14(14, u' ');
    EXPECT_EQ(TagParser::maskedForTagParsing(text),
              u("a") + blank4 + u("\r\n") + blank4 + u("\n") + blank4 + u("\n") + blank3 + u(" ") + blank14 + u(" end"));
    EXPECT_EQ(TagParser::maskedForTagParsing(u("x\n#y")), u("x\n#y"));
}

TEST(TagParser, RemovesTagsWithTheirLeadingSpace)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    // A tag goes together with the whitespace before it, even a line break, as in "one #a\n#b
    // two". The result is trimmed at both ends. A lone nine-letter word is removed here although
    // tags() passes it over.
    const Case cases[] = {
        {"", ""},
        {"  keep me  ", "keep me"},
        {"a sentence #tag", "a sentence"},
        {"#tag\nsecond line", "second line"},
        {"#abcdefghi", ""},
        {"mid #tag text", "mid text"},
        {"`#code` #x", "`#code`"},
        {"a#b #/bad", "a#b #/bad"},
        {"a #x #y b", "a b"},
        {"one #a\n#b two", "one two"},
        {"#a #b", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TagParser::removingInlineTags(u(c.text)), u(c.expected)) << c.text;

    // A pasted log with a tag on every line loses every tag and nothing else.
    QString logged;
    QString expected;
    for (int line = 0; line < 20000; ++line) {
        logged += u("line %1 #t%2\n").arg(line).arg(line % 7);
        // The last line expects no break, because the end of the result is trimmed.
        expected += u("line %1").arg(line) + (line < 19999 ? u("\n") : QString());
    }
    EXPECT_EQ(TagParser::removingInlineTags(logged), expected);
}

TEST(TagUtilities, UniqueTagsTrimAndDropRepeats)
{
    // The first spelling is kept, blank items are dropped, and case and a leading "#" still tell
    // tags apart.
    EXPECT_EQ(TagUtilities::uniqueTags(list({" a ", "a", "", "b", "A", " \n", "#b", "caf\u00e9", "cafe\u0301"})),
              list({"a", "b", "A", "#b", "caf\u00e9"}));
}

TEST(TagUtilities, CleanTagStripsEdgesOrRefuses)
{
    struct Case {
        const char *typed;
        std::optional<QString> expected;
    };
    // Leading "#" signs and trailing commas are stripped however many there are. A full-width
    // slash becomes a plain one and is then held to the same rule, so one at the end is refused.
    const Case cases[] = {
        {"  #tag，", u("tag")},
        {"##tag,,", u("tag")},
        {"work／plan", u("work/plan")},
        {"two words", u("two words")},
        {"#", std::nullopt},
        {"  ", std::nullopt},
        {"/a", std::nullopt},
        {"a／", std::nullopt},
        {"a//b", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TagUtilities::cleanTag(u(c.typed)), c.expected) << c.typed;
}
