/*
 * Feeds Markdown snippets to the inline parser and compares the styled result, written out as one
 * line, with an expected string. Styled runs appear there as {text|flags}, so a single equality
 * covers text, run boundaries and styles. Further cases cover markers that must stay literal, the
 * two treatments of white space, and large inputs full of unfinished syntax. SelectionMarkup.h
 * supplies the PrintTo overload that makes QString values readable in failures.
 */
#include "Editor/Markdown/MarkdownInlineParser.h"
#include "SelectionMarkup.h"
#include "StyledTextDescription.h"

#include <gtest/gtest.h>

namespace {

using Syntax = MarkdownInlineParser::Syntax;

QString parsed(const QString &markdown, Syntax syntax = Syntax::Full)
{
    return describe(MarkdownInlineParser::parse(markdown, syntax));
}

} // namespace

TEST(MarkdownInlineParser, InlineSyntaxBecomesRuns)
{
    struct Case {
        QString markdown;
        QString runs;
    };
    // Nested emphasis adds up: in the fourth row b keeps the outer bold and gains italic, so one
    // bold span yields three runs. A link target may hold balanced parentheses and its title is
    // dropped, an image leaves just its alt text, and an unknown entity or an HTML tag passes
    // through as typed.
    const Case cases[] = {
        {QStringLiteral("**粗** and *斜* and __u__ _v_"), QStringLiteral("{粗|b} and {斜|i} and {u|b} {v|i}")},
        {QStringLiteral("***both***"), QStringLiteral("{both|bi}")},
        {QStringLiteral("中**加粗**文字"), QStringLiteral("中{加粗|b}文字")},
        {QStringLiteral("**a *b* c**"), QStringLiteral("{a |b}{b|bi}{ c|b}")},
        {QStringLiteral("*a **b** c*"), QStringLiteral("{a |i}{b|bi}{ c|i}")},
        {QStringLiteral("~~删~~ ~x~"), QStringLiteral("{删|s} {x|s}")},
        {QStringLiteral("`a*b*` ``x ` y``"), QStringLiteral("{a*b*|c} {x ` y|c}")},
        {QStringLiteral("[链接](https://x.cn/a_(b) \"t\")"), QStringLiteral("{链接|L=https://x.cn/a_(b)}")},
        {QStringLiteral("[a **b**](<u v>)"), QStringLiteral("{a |L=u v}{b|b L=u v}")},
        {QStringLiteral("![图片](p.png) <https://a.b/c> <me@x.cn>"),
         QStringLiteral("图片 {https://a.b/c|L=https://a.b/c} {me@x.cn|L=mailto:me@x.cn}")},
        {QStringLiteral("\\*not\\* &amp; &lt;b&gt; &#20013; &bogus;"), QStringLiteral("*not* & <b> 中 &bogus;")},
        {QStringLiteral("<span style=\"color: #ff0000\">x</span>"), QStringLiteral("<span style=\"color: #ff0000\">x</span>")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parsed(c.markdown), c.runs) << c.markdown.toStdString();
}

TEST(MarkdownInlineParser, DelimitersWithoutPartnerStayVisible)
{
    // The input doubles as the expected output: a style applied by mistake would show up as
    // braces.
    const QString literal[] = {
        QStringLiteral("**a **"),          // closer after a blank cannot close
        QStringLiteral("** c**"),          // opener before a blank cannot open
        QStringLiteral("**“引号”**后"),     // closer between punctuation and a letter
        QStringLiteral("snake_case_name"), // underscores inside words
        QStringLiteral("[a](b"),           // unclosed target
        QStringLiteral("`open"),
        QStringLiteral("~~~x~~~"),
    };
    for (const QString &markdown : literal)
        EXPECT_EQ(parsed(markdown), markdown) << markdown.toStdString();
    // Of the three opening stars two pair with the closer, and the outermost one remains as text.
    EXPECT_EQ(parsed(QStringLiteral("***a**")), QStringLiteral("*{a|b}"));
    // The inner link still resolves, while the outer brackets have no target and stay literal.
    EXPECT_EQ(parsed(QStringLiteral("[[a](u)]")), QStringLiteral("[{a|L=u}]"));
}

TEST(MarkdownInlineParser, WhiteSpaceFollowsTheChosenSyntax)
{
    struct Case {
        QString markdown;
        QString full;
        QString preserving;
    };
    // Full turns a plain line break into a blank, but two blanks or a backslash before it keep it
    // as a break. The preserving syntax keeps blanks and breaks, yet still reads CRLF as one break
    // and swallows the backslash.
    const Case cases[] = {
        {QStringLiteral("a\nb"), QStringLiteral("a b"), QStringLiteral("a\nb")},
        {QStringLiteral("a  \nb"), QStringLiteral("a\nb"), QStringLiteral("a  \nb")},
        {QStringLiteral("a\\\nb"), QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("  a\r\n   b  "), QStringLiteral("a b"), QStringLiteral("  a\n   b  ")},
        {QStringLiteral("一  \n  \n二"), QStringLiteral("一\n\n二"), QStringLiteral("一  \n  \n二")},
        {QStringLiteral("**跨\n行**"), QStringLiteral("{跨 行|b}"), QStringLiteral("{跨\n行|b}")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parsed(c.markdown, Syntax::Full), c.full) << c.markdown.toStdString();
        EXPECT_EQ(parsed(c.markdown, Syntax::InlineOnlyPreservingWhitespace), c.preserving) << c.markdown.toStdString();
    }
}

TEST(MarkdownInlineParser, PathologicalDelimitersStayFast)
{
    // Long runs of openers without closers must not make parsing quadratic.
    const QString inputs[] = {
        QStringLiteral("*a ").repeated(40000),
        QStringLiteral("`").repeated(1) + QStringLiteral("a``b").repeated(20000),
        QStringLiteral("[").repeated(50000) + QStringLiteral("x"),
        QStringLiteral("**a").repeated(30000),
        QStringLiteral("<").repeated(200000),
        QStringLiteral("&#").repeated(100000),
        QStringLiteral("<a:b ").repeated(40000),
        QStringLiteral("[a](").repeated(50000),
    };
    // If each of 40000 openers rescanned the rest, that would take some 800 million steps, so
    // quadratic work shows in the run time; the assertion just asks that text comes back.
    for (const QString &input : inputs) {
        const StyledText result = MarkdownInlineParser::parse(input, Syntax::Full);
        EXPECT_FALSE(result.isEmpty());
    }
}
