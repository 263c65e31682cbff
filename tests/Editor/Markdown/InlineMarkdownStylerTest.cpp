/*
 * Checks how inline Markdown with colour and font-size spans becomes styled text. inlineAttributed
 * normalises the text, looks it up in the MarkdownRenderCache by normalised text and ink colour,
 * and lays the keyword highlight over the result afterwards, so highlights stay out of the cache.
 * Most tests turn the result into a string of runs through describe() and compare it with strings
 * built by run(). Others call wrapBareURLsAsMarkdownLinks directly, inspect the cache, or feed
 * very long input to show that the cost grows with the length of the text and not with its square.
 */
#include "Editor/Markdown/InlineMarkdownStyler.h"
#include "Editor/Markdown/MarkdownRenderCache.h"
#include "SelectionMarkup.h"
#include "StyledTextDescription.h"

#include <gtest/gtest.h>

namespace {

const QColor ink(0x20, 0x20, 0x20);
const QColor accent(0x00, 0x66, 0xCC);

class InlineMarkdownStylerTest : public ::testing::Test {
protected:
    // Gives the whole result as one string, so a case checks the text, where runs begin and end,
    // and their styles in a single comparison.
    QString styled(const QString &text, const QString &keyword = QString())
    {
        return describe(styler.inlineAttributed(text, ink, keyword), true);
    }

    // Declared before the styler because members are built in this order and the styler is handed
    // the cache. Each test gets a new fixture and so starts with an empty cache, which the entry
    // counts below rely on.
    MarkdownRenderCache cache;
    InlineMarkdownStyler styler{accent, cache};
};

// Colours as describe() writes them.
const QString inkRun = QStringLiteral("fg=#ff202020");
// Alpha comes first, so the opaque accent 0066CC reads as ff0066cc.
const QString accentRun = QStringLiteral("fg=#ff0066cc");

// Builds one run in the notation of describe(). The flags must come in its order, with one blank
// between them: link or bold, then font size, then foreground. That is why the pieces put before
// inkRun or accentRun end in a blank.
QString run(const QString &text, const QString &flags)
{
    return u'{' + text + u'|' + flags + u'}';
}

} // namespace

TEST_F(InlineMarkdownStylerTest, SpansColourAndSizeTheirContent)
{
    struct Case {
        const char *name;
        QString text;
        QString runs;
    };
    // A span counts when it has six colour digits, or a pixel size that fits a number, with
    // nothing after the value, and a closing tag; otherwise its tags stay visible as text. Sizes
    // are held between 8 and 72, so 0 becomes 8 and 999999 becomes 72. An opening tag pairs with
    // the next closing tag, so in the nested case the inner opening tag is shown in red and the
    // second closing tag is left over in ink. Bold around a colour span is kept on all three
    // parts, but bold around a font-size span is dropped.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"colour span", QStringLiteral("前<span style=\"color: #ff00aa\">红</span>后"),
         run(QStringLiteral("前"), inkRun) + run(QStringLiteral("红"), QStringLiteral("fg=#ffff00aa"))
             + run(QStringLiteral("后"), inkRun)},
        {"no blank after the colon", QStringLiteral("<span style=\"color:#00FF00\">绿</span>"),
         run(QStringLiteral("绿"), QStringLiteral("fg=#ff00ff00"))},
        {"three digits is no span", QStringLiteral("<span style=\"color: #f00\">x</span>"),
         run(QStringLiteral("<span style=\"color: #f00\">x</span>"), inkRun)},
        {"a property after the colour is no span", QStringLiteral("<span style=\"color: #ff0000;\">x</span>"),
         run(QStringLiteral("<span style=\"color: #ff0000;\">x</span>"), inkRun)},
        {"unclosed span", QStringLiteral("<span style=\"color: #ff0000\">x"),
         run(QStringLiteral("<span style=\"color: #ff0000\">x"), inkRun)},
        {"colour lifted out of bold", QStringLiteral("**a <span style=\"color: #FF0000\">b</span> c**"),
         run(QStringLiteral("a "), QStringLiteral("b f=14 ") + inkRun) + run(QStringLiteral("b"), QStringLiteral("b fg=#ffff0000"))
             + run(QStringLiteral(" c"), QStringLiteral("b f=14 ") + inkRun)},
        {"font size", QStringLiteral("<span style=\"font-size:20px\">大</span>"), run(QStringLiteral("大"), QStringLiteral("f=20 ") + inkRun)},
        {"font size between bold markers is not bold", QStringLiteral("**<span style=\"font-size:20px\">大</span>**"),
         run(QStringLiteral("大"), QStringLiteral("f=20 ") + inkRun)},
        {"zero size is held up", QStringLiteral("<span style=\"font-size:0px\">小</span>"), run(QStringLiteral("小"), QStringLiteral("f=8 ") + inkRun)},
        {"huge size is held down", QStringLiteral("<span style=\"font-size:999999px\">巨</span>"),
         run(QStringLiteral("巨"), QStringLiteral("f=72 ") + inkRun)},
        {"a size beyond 64 bits is no span", QStringLiteral("<span style=\"font-size:99999999999999999999px\">x</span>"),
         run(QStringLiteral("<span style=\"font-size:99999999999999999999px\">x</span>"), inkRun)},
        {"adjacent spans", QStringLiteral("<span style=\"color: #ff0000\">a</span><span style=\"font-size:18px\">b</span>"),
         run(QStringLiteral("a"), QStringLiteral("fg=#ffff0000")) + run(QStringLiteral("b"), QStringLiteral("f=18 ") + inkRun)},
        {"nested spans are not shown twice",
         QStringLiteral("<span style=\"color: #ff0000\"><span style=\"font-size:20px\">x</span></span>"),
         run(QStringLiteral("<span style=\"font-size:20px\">x"), QStringLiteral("fg=#ffff0000")) + run(QStringLiteral("</span>"), inkRun)},
        {"link inside a colour span takes its colour", QStringLiteral("<span style=\"color: #ff0000\">[a](https://x.cn)</span>"),
         run(QStringLiteral("a"), QStringLiteral("L=https://x.cn fg=#ffff0000"))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(styled(c.text), c.runs) << c.name;
}

TEST_F(InlineMarkdownStylerTest, BlanksAroundSpansStay)
{
    const QString red = QStringLiteral("fg=#ffff0000");
    const QString green = QStringLiteral("fg=#ff00ff00");
    struct Case {
        const char *name;
        QString text;
        QString runs;
    };
    const Case cases[] = {
        {"around a font-size span", QStringLiteral("I am <span style=\"font-size:20px\">very</span> happy"),
         run(QStringLiteral("I am "), inkRun) + run(QStringLiteral("very"), QStringLiteral("f=20 ") + inkRun)
             + run(QStringLiteral(" happy"), inkRun)},
        {"around a colour span", QStringLiteral("前 <span style=\"color: #ff0000\">红</span>\t后"),
         run(QStringLiteral("前 "), inkRun) + run(QStringLiteral("红"), red) + run(QStringLiteral("\t后"), inkRun)},
        {"inside a span", QStringLiteral("a<span style=\"color: #ff0000\"> b  </span>c"),
         run(QStringLiteral("a"), inkRun) + run(QStringLiteral(" b  "), red) + run(QStringLiteral("c"), inkRun)},
        {"only blanks between two spans",
         QStringLiteral("<span style=\"color: #ff0000\">a</span> <span style=\"color: #00ff00\">b</span>"),
         run(QStringLiteral("a"), red) + run(QStringLiteral(" "), inkRun) + run(QStringLiteral("b"), green)},
        {"a bold piece before a span", QStringLiteral("**粗** <span style=\"color: #ff0000\">红</span>"),
         run(QStringLiteral("粗"), QStringLiteral("b ") + inkRun) + run(QStringLiteral(" "), inkRun)
             + run(QStringLiteral("红"), red)},
        {"a line break reads as a blank", QStringLiteral("一\n<span style=\"color: #ff0000\">二</span>"),
         run(QStringLiteral("一 "), inkRun) + run(QStringLiteral("二"), red)},
        {"a hard line break stays", QStringLiteral("一  \n<span style=\"color: #ff0000\">二</span>"),
         run(QStringLiteral("一\n"), inkRun) + run(QStringLiteral("二"), red)},
        {"the block's own edges are trimmed", QStringLiteral("  <span style=\"color: #ff0000\"> a </span>  "),
         run(QStringLiteral("a"), red)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(styled(c.text), c.runs) << c.name;
}

TEST_F(InlineMarkdownStylerTest, LinksAndTheBoldFallback)
{
    struct Case {
        const char *name;
        QString text;
        QString runs;
    };
    // Bold comes by two ways, and the font size tells them apart: the Markdown parser gives "b"
    // alone, the fallback adds f=14. The fallback is needed where CommonMark cannot close the
    // marker: in the quoted case the closing asterisks follow punctuation and stand directly
    // before a letter. A marker without a partner is removed but the blanks on both sides stay, so
    // "a ** b" keeps two blanks. An e-mail autolink gains the mailto scheme in its target, while
    // its visible text stays the plain address.
    const Case cases[] = {
        {"bare address becomes an accent link", QStringLiteral("见 https://a.cn/x 吧"),
         run(QStringLiteral("见 "), inkRun) + run(QStringLiteral("https://a.cn/x"), QStringLiteral("L=https://a.cn/x ") + accentRun)
             + run(QStringLiteral(" 吧"), inkRun)},
        {"a link target is not wrapped again", QStringLiteral("[站点](https://a.cn)"),
         run(QStringLiteral("站点"), QStringLiteral("L=https://a.cn ") + accentRun)},
        {"an address as a link's label", QStringLiteral("[https://a.cn](https://a.cn)"),
         run(QStringLiteral("https://a.cn"), QStringLiteral("L=https://a.cn ") + accentRun)},
        {"a mailto link keeps its address", QStringLiteral("[写信](mailto:a@b.cn)"),
         run(QStringLiteral("写信"), QStringLiteral("L=mailto:a@b.cn ") + accentRun)},
        {"an e-mail autolink", QStringLiteral("<a@b.cn>"), run(QStringLiteral("a@b.cn"), QStringLiteral("L=mailto:a@b.cn ") + accentRun)},
        {"Markdown bold", QStringLiteral("**粗**体"), run(QStringLiteral("粗"), QStringLiteral("b ") + inkRun) + run(QStringLiteral("体"), inkRun)},
        {"bold the parser cannot close", QStringLiteral("**“引号”**后"),
         run(QStringLiteral("“引号”"), QStringLiteral("b f=14 ") + inkRun) + run(QStringLiteral("后"), inkRun)},
        {"an unpaired marker vanishes", QStringLiteral("a ** b"), run(QStringLiteral("a  b"), inkRun)},
        {"memo reference made bold", QStringLiteral("**@计划**"), run(QStringLiteral("@计划"), QStringLiteral("b ") + inkRun)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(styled(c.text), c.runs) << c.name;
}

TEST_F(InlineMarkdownStylerTest, OnlyBareAddressesAreWrappedAsLinks)
{
    struct Case {
        const char *name;
        QString text;
        QString wrapped;
    };
    // The result here is Markdown text before parsing. An address that already belongs to a link,
    // an image or an autolink must be left alone, because wrapping it again would put a link
    // inside a link and break the outer one. Brackets protect an address when they really form a
    // link: in "[待办] b.com" no parenthesis follows directly, and in the escaped case the bracket
    // is plain text, so both addresses are wrapped. An autolink needs a scheme or an e-mail
    // address, so b.com in angle brackets is wrapped inside them.
    const Case cases[] = {
        {"mailto target", QStringLiteral("[x](mailto:a@b.cn)"), QStringLiteral("[x](mailto:a@b.cn)")},
        {"@ in a web target's path", QStringLiteral("[x](https://example.com/@user)"), QStringLiteral("[x](https://example.com/@user)")},
        {"address inside a label", QStringLiteral("[写信给 a@b.cn](mailto:a@b.cn)"), QStringLiteral("[写信给 a@b.cn](mailto:a@b.cn)")},
        {"address in a target's title", QStringLiteral("[x](https://a.cn (见 b.com))"), QStringLiteral("[x](https://a.cn (见 b.com))")},
        {"image description", QStringLiteral("![图 b.com](https://a.cn/p.png)"), QStringLiteral("![图 b.com](https://a.cn/p.png)")},
        {"e-mail autolink", QStringLiteral("<a@b.cn>"), QStringLiteral("<a@b.cn>")},
        {"web autolink", QStringLiteral("<https://a.cn/x>"), QStringLiteral("<https://a.cn/x>")},
        {"mailto autolink", QStringLiteral("<mailto:a@b.cn>"), QStringLiteral("<mailto:a@b.cn>")},
        {"bare address", QStringLiteral("写信 a@b.cn"), QStringLiteral("写信 [a@b.cn](a@b.cn)")},
        {"bare mailto", QStringLiteral("mailto:a@b.cn"), QStringLiteral("mailto:[a@b.cn](a@b.cn)")},
        {"address after a link", QStringLiteral("[x](mailto:a@b.cn) 或 c@d.cn"),
         QStringLiteral("[x](mailto:a@b.cn) 或 [c@d.cn](c@d.cn)")},
        {"brackets that make no link", QStringLiteral("[待办] b.com (a@b.cn)"), QStringLiteral("[待办] [b.com](b.com) ([a@b.cn](a@b.cn))")},
        {"angle brackets that make no autolink", QStringLiteral("<b.com>"), QStringLiteral("<[b.com](b.com)>")},
        {"escaped bracket", QStringLiteral("\\[x](mailto:a@b.cn)"), QStringLiteral("\\[x](mailto:[a@b.cn](a@b.cn))")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InlineMarkdownStyler::wrapBareURLsAsMarkdownLinks(c.text), c.wrapped) << c.name;
}

TEST_F(InlineMarkdownStylerTest, FindingWrittenLinksCostsTheTextNotItsSquare)
{
    // Each of these starts a link or autolink that never closes, once per repetition.
    constexpr qsizetype repetitions = 50000;
    const QString unclosed[] = {QStringLiteral("[x](y (b.com "), QStringLiteral("[x](y \"b.com "),
                                QStringLiteral("[x](y(((( b.com "), QStringLiteral("<b.com ")};
    for (const QString &piece : unclosed) {
        // The parenthesis at the very end gives a search for the link's end something to find far
        // away, yet it completes no link. Every b.com is therefore bare and has to be wrapped,
        // which makes the count equal to the repetitions.
        const QString wrapped = InlineMarkdownStyler::wrapBareURLsAsMarkdownLinks(piece.repeated(repetitions) + u')');
        EXPECT_EQ(wrapped.count(QStringLiteral("[b.com](b.com)")), repetitions) << qPrintable(piece);
    }
}

TEST_F(InlineMarkdownStylerTest, KeywordHighlightIsAppliedAfterTheCache)
{
    const QString text = QStringLiteral("Run, run 跑步 RUN");
    const auto isHighlighted = [](const TextStyle &style) { return style.background.has_value(); };

    // The keyword is trimmed before the search, so the blanks and the line break around "run" do
    // not matter, and upper and lower case are treated alike.
    const StyledText first = styler.inlineAttributed(text, ink, QStringLiteral("  run\n"));
    EXPECT_EQ(first.textsWhere(isHighlighted), (QStringList{QStringLiteral("Run"), QStringLiteral("run"), QStringLiteral("RUN")}));
    EXPECT_EQ(first.styleAt(0).background, InlineMarkdownStyler::highlightColor());

    // The text has no spans and no bold, so its normalised form is the text itself and can be used
    // as the key. A highlight stored here would show up again in later calls with another keyword
    // or none.
    const std::optional<StyledText> stored = cache.attributed(text, InlineMarkdownStyler::colorKey(ink));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->textsWhere(isHighlighted).isEmpty());

    // A keyword of blanks is empty after trimming and must match nothing, not every gap between
    // words.
    EXPECT_TRUE(styler.inlineAttributed(text, ink, QStringLiteral(" \t")).textsWhere(isHighlighted).isEmpty());
    EXPECT_EQ(styler.inlineAttributed(text, ink, QStringLiteral("跑步")).textsWhere(isHighlighted), QStringList{QStringLiteral("跑步")});
    // Three calls with different keywords have shared one entry, because the keyword is no part of
    // the key.
    EXPECT_EQ(cache.attributedEntryCount(), 1);

    // Half a character never matches.
    const StyledText accented = InlineMarkdownStyler::applyingHighlightKeyword(StyledText(QStringLiteral("e\u0301 e")),
                                                                               QStringLiteral("e"));
    // The text is an e with the combining accent U+0301, a blank and a plain e. The hit is the e
    // at index 3; the one at index 0 is just part of an accented character.
    EXPECT_EQ(accented.textsWhere(isHighlighted), QStringList{QStringLiteral("e")});
    EXPECT_FALSE(accented.styleAt(0).background.has_value());
}

TEST_F(InlineMarkdownStylerTest, StyledTextsAreCachedPerNormalisedTextAndColour)
{
    const QString text = QStringLiteral("**a <span style=\"color: #FF0000\">b</span> c**");
    const StyledText first = styler.inlineAttributed(text, ink);
    // Normalising closes the bold before the span, opens it again inside and does the same after
    // it, so every piece has paired markers and can be parsed by itself. The cache is keyed by
    // this form, not by the text passed in, so a change to the normalising changes the keys as
    // well.
    const QString normalized = QStringLiteral("**a **<span style=\"color: #FF0000\">**b**</span>** c**");
    EXPECT_TRUE(cache.containsAttributed(normalized, InlineMarkdownStyler::colorKey(ink)));

    // A stored value is returned as stored, even after the link colour changed.
    InlineMarkdownStyler otherTheme(Qt::red, cache);
    EXPECT_EQ(otherTheme.inlineAttributed(text, ink), first);
    otherTheme.inlineAttributed(text, Qt::blue);
    // The call with the same ink reused the first entry and the call with blue ink added the
    // second. The new entry is seen through the fixture's cache, so both stylers work on the same
    // object.
    EXPECT_EQ(cache.attributedEntryCount(), 2);
}

TEST_F(InlineMarkdownStylerTest, UnclosedSpansStayTextAndFast)
{
    const QString opening = QStringLiteral("<span style=\"color: #ff0000\">字");
    const QString text = opening.repeated(20000) + QStringLiteral("<span style=\"font-size:20px\">尾</span>");
    const StyledText styled = styler.inlineAttributed(text, ink);
    // The first opening tag pairs with the only closing tag; the rest is its content.
    EXPECT_EQ(styled.runs().size(), 1);
    EXPECT_EQ(styled.styleAt(0).foreground, QColor(0xff, 0, 0));
}

TEST_F(InlineMarkdownStylerTest, ManyHitsAndLinksCostTheirTextNotItsSquare)
{
    // Restyling hit by hit or link by link walks every run each time: these would not finish.
    constexpr qsizetype hits = 100000;
    const auto isHighlighted = [](const TextStyle &style) { return style.background.has_value(); };
    const StyledText highlighted = styler.inlineAttributed(QStringLiteral("跑步 ").repeated(hits), ink, QStringLiteral("跑"));
    EXPECT_EQ(highlighted.textsWhere(isHighlighted).size(), hits);
    // Each "跑步 " splits into a highlighted 跑 and the plain rest, so runs alternate and there are
    // exactly two per repetition. The last repetition loses its trailing blank to trimming but
    // still has 步 as its second run.
    EXPECT_EQ(highlighted.runs().size(), 2 * hits);

    constexpr int links = 20000;
    QString text;
    for (int i = 0; i < links; ++i)
        text += QStringLiteral("见 https://a.cn/%1 ").arg(i);
    const StyledText linked = styler.inlineAttributed(text, ink);
    const QStringList linkTexts = linked.textsWhere([](const TextStyle &style) { return !style.link.isEmpty(); });
    // An assertion that stops the test, since last() below must not be called on an empty list.
    ASSERT_EQ(linkTexts.size(), links);
    EXPECT_EQ(linkTexts.last(), QStringLiteral("https://a.cn/%1").arg(links - 1));
    // An index into the source text fits the styled text here because nothing before the first
    // address is removed: "见 " is kept, so the address starts at 2 in both.
    EXPECT_EQ(linked.styleAt(text.indexOf(QStringLiteral("https"))).foreground, accent);
}
