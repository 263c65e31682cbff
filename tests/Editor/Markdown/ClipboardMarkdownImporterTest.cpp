/*
 * Checks how clipboard contents turn into Markdown, mostly through tables of HTML input and
 * expected text that expectConversions runs through markdownFromHtml. The last test goes through
 * markdown(), which looks at a whole QMimeData: HTML is tried first, RTF when the HTML yields
 * nothing, and plain text alone is left unconverted. The expected strings are exact, so they also
 * pin down blank lines, padding and what is dropped.
 */
#include "Editor/Markdown/ClipboardMarkdownImporter.h"
#include "SelectionMarkup.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    QString html;
    // std::nullopt means that nothing was converted, which differs from an empty result: it lets
    // markdown() go on to the RTF flavour.
    std::optional<QString> markdown;
};

// Takes a pointer range so that tables of different lengths can share the loop. The name is
// printed on failure because all rows report the same source line.
void expectConversions(const Case *begin, const Case *end)
{
    for (const Case *c = begin; c != end; ++c)
        EXPECT_EQ(ClipboardMarkdownImporter::markdownFromHtml(c->html), c->markdown) << c->name;
}

} // namespace

TEST(ClipboardMarkdownImporter, HtmlElementsBecomeMarkdown)
{
    // Nesting is not symmetric: italic inside bold loses its own markers, while bold inside italic
    // keeps both and gives three asterisks on each side. Lists are flat: an ordered list gets
    // dashes too, bold in an item is dropped, and the first inner item joins the text of its outer
    // item, so a, b, c nested becomes "ab" and "c". A link whose content leaves no text falls back
    // to its bare address, and an image alone counts as nothing to convert.
    const Case cases[] = {
        {"paragraphs", QStringLiteral("<p>一</p><p>二</p>"), QStringLiteral("一\n\n二")},
        {"blank lines collapse", QStringLiteral("\n\n<div>a</div>\n\n\n\n<div>b</div>\n\n"), QStringLiteral("a\n\nb")},
        {"heading then text", QStringLiteral("<h2 class=\"t\">标题</h2>正文"), QStringLiteral("## 标题\n正文")},
        {"heading levels", QStringLiteral("<H1>a</H1><h6>b</h6><h3>c<br>d</h3>"), QStringLiteral("# a\n\n###### b\n\n### c\nd")},
        {"inline markers", QStringLiteral("<b>粗</b> <em>斜</em> <code>c()</code> <strong></strong>"),
         QStringLiteral("**粗** *斜* `c()` ****")},
        {"italic inside bold", QStringLiteral("<b>a <i>b</i></b>"), QStringLiteral("**a b**")},
        {"bold inside italic", QStringLiteral("<i><b>x</b></i>"), QStringLiteral("***x***")},
        {"link", QStringLiteral("<a class=\"x\" href=\"https://x.cn/?a=1&amp;b=2\">站点</a>"),
         QStringLiteral("[站点](https://x.cn/?a=1&b=2)")},
        {"link without text", QStringLiteral("<a href='https://x.cn'><img src=\"a.png\"></a>"), QStringLiteral("https://x.cn")},
        {"formatting inside a link", QStringLiteral("<a href=\"u\"><b>t</b></a>"), QStringLiteral("[t](u)")},
        {"bold around a link", QStringLiteral("<b><a href=\"u\">t</a></b>"), QStringLiteral("**[t](u)**")},
        {"anchor without target", QStringLiteral("<a name=\"x\">锚</a>"), QStringLiteral("锚")},
        {"lists", QStringLiteral("<ol><li>一</li><li><b>二</b></li></ol><ul><li>三</li></ul>"),
         QStringLiteral("- 一\n- 二\n- 三")},
        {"nested list", QStringLiteral("<ul><li>a<ul><li>b</li><li>c</li></ul></li></ul>"), QStringLiteral("- ab\n- c")},
        {"quote", QStringLiteral("<blockquote>a<br>b</blockquote>后"), QStringLiteral("> a\n> b\n后")},
        {"rule", QStringLiteral("a<hr/>b"), QStringLiteral("a\n---\nb")},
        {"script and style vanish", QStringLiteral("<style>p{}</style><SCRIPT>x()</script>y"), QStringLiteral("y")},
        {"image alone", QStringLiteral("<img src=\"a.png\" alt=\"图\">"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    expectConversions(std::begin(cases), std::end(cases));
}

TEST(ClipboardMarkdownImporter, TablesArePaddedPipeTables)
{
    // The first row sets the number of columns, whether its cells are th or td, and is followed by
    // the separator row. With two columns, the row holding just "1|2" gets an empty second cell,
    // and the third cell "cut" is dropped. A pipe inside a cell must be escaped or it would start
    // a new column, and line breaks become blanks because a pipe table row has to stay on one
    // line.
    const Case cases[] = {
        {"padded row and escaped pipe",
         QStringLiteral("前<table><tr><th>a</th><th>b</th></tr><tr><td>1|2</td></tr><tr><td>x<br>y</td><td>z\nw</td><td>cut</td></tr></table>"),
         QStringLiteral("前\n| a | b |\n| --- | --- |\n| 1\\|2 |  |\n| x y | z w |")},
        {"cells with markup and references", QStringLiteral("<table><tr><td><b>粗</b></td><td>a &lt;b&gt; &amp;</td></tr></table>"),
         QStringLiteral("| 粗 | a <b> & |\n| --- | --- |")},
        {"caption and rows without cells are lost", QStringLiteral("<table><caption>说明</caption><tr></tr></table>后"),
         QStringLiteral("后")},
    };
    expectConversions(std::begin(cases), std::end(cases));
}

TEST(ClipboardMarkdownImporter, CodeBlocksKeepTheirTextExactly)
{
    // Indentation and runs of blank lines survive here, though they collapse in ordinary text. A
    // line break before the closing tag is not doubled before the closing fence. The text is
    // decoded once and then left alone: an escaped tag in the source ends up as visible text in
    // the block and must not be taken for markup by a later step. Private-use characters in the
    // page must come through unchanged and must not disturb where the code block lands.
    const Case cases[] = {
        {"language from the code element",
         QStringLiteral("<pre><code class=\"hljs language-cpp\">  int a = 1;\n  std::vector&lt;int&gt; v;\n\n\n  return;\n</code></pre>"),
         QStringLiteral("```cpp\n  int a = 1;\n  std::vector<int> v;\n\n\n  return;\n```")},
        {"class on the pre element alone", QStringLiteral("<pre class=\"language-js\">x</pre>"), QStringLiteral("```\nx\n```")},
        {"markup in decoded code is not rewritten", QStringLiteral("<pre>&lt;b&gt;bold&lt;/b&gt; &amp;amp; &lt;p&gt;</pre>"),
         QStringLiteral("```\n<b>bold</b> &amp; <p>\n```")},
        {"code between paragraphs", QStringLiteral("<p>前</p><pre>a\n    b</pre><p>后</p>"),
         QStringLiteral("前\n\n```\na\n    b\n```\n\n后")},
        {"line-break tags inside code go", QStringLiteral("<pre>a<br>b</pre>"), QStringLiteral("```\nab\n```")},
        {"private-use characters in the page", QStringLiteral("<p>\uE000图标\uE001</p><pre>x</pre>"),
         QStringLiteral("\uE000图标\uE001\n\n```\nx\n```")},
    };
    expectConversions(std::begin(cases), std::end(cases));
}

TEST(ClipboardMarkdownImporter, CharacterReferencesAreDecodedOnce)
{
    // Decoding twice would turn an escaped reference into the character it talks about: "&amp;lt;"
    // has to end as "&lt;", not as an angle bracket. Number 55357 is 0xD83D, half of a surrogate
    // pair and no character by itself, so it stays as written, as do hexadecimal references,
    // unlisted names and numbers too large to hold.
    const Case cases[] = {
        {"supported references", QStringLiteral("<p>&#128512; &quot;q&quot; &#39;s&#39; a&nbsp;b</p>"),
         QStringLiteral("😀 \"q\" 's' a b")},
        {"others stay as written", QStringLiteral("<p>&#55357; &#x41; &hellip; &#99999999999999999999;</p>"),
         QStringLiteral("&#55357; &#x41; &hellip; &#99999999999999999999;")},
        {"an escaped reference stays a reference", QStringLiteral("<p>&amp;lt; &amp;amp;</p>"), QStringLiteral("&lt; &amp;")},
        {"escaped angle brackets in items", QStringLiteral("<li>std::vector&lt;int&gt;</li>"), QStringLiteral("- std::vector<int>")},
        {"escaped tags in headings and links", QStringLiteral("<h1>&lt;b&gt;x</h1><a href=\"u\">&lt;i&gt;</a>"),
         QStringLiteral("# <b>x\n[<i>](u)")},
        {"non-breaking space at a line end", QStringLiteral("<p>a&nbsp;</p>"), QStringLiteral("a")},
    };
    expectConversions(std::begin(cases), std::end(cases));
    // Called directly to cover broken input: a reference without digits and an ampersand at the
    // very end are copied through, while 20013 (0x4E2D) becomes 中.
    EXPECT_EQ(ClipboardMarkdownImporter::decodeEntities(QStringLiteral("&amp;lt;&lt;&#20013;&#;&")), QStringLiteral("&lt;<中&#;&"));
}

TEST(ClipboardMarkdownImporter, OnlyThePastedFragmentIsConverted)
{
    // Fragment markers count when the start comes before the end. In the wrong order they are
    // ignored and the body's content is taken; without a body the whole input is used, which is
    // why the title's T appears before x. Windows line ends are reduced to plain ones first, so
    // they add no extra lines.
    const Case cases[] = {
        {"fragment markers",
         QStringLiteral("<html><body>外<!--StartFragment--><p>内</p><!--EndFragment-->外</body></html>"), QStringLiteral("内")},
        {"end marker before start marker", QStringLiteral("<html><BODY class=\"b\"><!--EndFragment-->体<!--StartFragment--></body></html>"),
         QStringLiteral("体")},
        {"no body: the head's title stays", QStringLiteral("<html><head><title>T</title></head>x</html>"), QStringLiteral("Tx")},
        {"Windows line ends", QStringLiteral("<p>a\r\nb</p>\r<p>c</p>"), QStringLiteral("a\nb\n\nc")},
    };
    expectConversions(std::begin(cases), std::end(cases));
}

TEST(ClipboardMarkdownImporter, UnclosedTagsAndLongInputStayFast)
{
    // Megabytes of unclosed tags: every rewrite stays linear.
    const QString units[] = {QStringLiteral("<b>"), QStringLiteral("<a href='"), QStringLiteral("<a"),
                             QStringLiteral("<li>"), QStringLiteral("<table><tr><td>"), QStringLiteral("<h1"),
                             QStringLiteral("&#"), QStringLiteral("<pre>&lt;x&gt;</pre>")};
    for (const QString &unit : units) {
        // Each unit fills about a quarter of the permitted length, so the length limit does not
        // cut the work short. The result is not compared; a rewrite of quadratic cost would show
        // as a test that hardly ends.
        const QString html = unit.repeated(ClipboardMarkdownImporter::maximumHtmlLength / unit.size() / 4);
        ClipboardMarkdownImporter::markdownFromHtml(html);
    }
    // Beyond the limit nothing is converted and the clipboard's other flavours are used.
    const QString tooLong = QStringLiteral("<p>x</p>").repeated(ClipboardMarkdownImporter::maximumHtmlLength / 8 + 1);
    // The unit has 8 characters, so limit / 8 + 1 copies exceed the limit by 1 to 8 characters.
    EXPECT_EQ(ClipboardMarkdownImporter::markdownFromHtml(tooLong), std::nullopt);
}

TEST(ClipboardMarkdownImporter, ClipboardFlavoursInOrder)
{
    const QByteArray rtf = QByteArrayLiteral("{\\rtf1\\ansi \\b 富文本\\b0\\par 第二行}");
    {
        QMimeData clipboard;
        clipboard.setHtml(QStringLiteral("<p><b>网页</b></p>"));
        clipboard.setData(QStringLiteral("text/rtf"), rtf);
        // Both flavours are present and the RTF has different text, so this result can come from
        // the HTML alone.
        EXPECT_EQ(ClipboardMarkdownImporter::markdown(clipboard), QStringLiteral("**网页**"));
    }
    {
        QMimeData clipboard;
        clipboard.setHtml(QStringLiteral("<img src=\"a.png\">"));
        clipboard.setData(QStringLiteral("text/rtf"),
                          QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg936 \\'b8\\'bb\\'ce\\'c4\\'b1\\'be\\par  second }"));
        // The image gives no Markdown, so the RTF is used. Its six escaped bytes are read in pairs
        // under code page 936 and give three characters. One blank after \par ends the control
        // word and the second is text, hence the blank before "second"; the blank at the end is
        // trimmed.
        EXPECT_EQ(ClipboardMarkdownImporter::markdown(clipboard), QStringLiteral("富文本\n second"));
    }
    {
        QMimeData clipboard;
        clipboard.setData(QStringLiteral("application/rtf"), QByteArrayLiteral("{\\rtf1 plain}"));
        EXPECT_EQ(ClipboardMarkdownImporter::markdown(clipboard), QStringLiteral("plain"));
    }
    {
        QMimeData clipboard;
        clipboard.setText(QStringLiteral("只有纯文本"));
        EXPECT_EQ(ClipboardMarkdownImporter::markdown(clipboard), std::nullopt);
        clipboard.setData(QStringLiteral("text/rtf"), QByteArrayLiteral("not rtf"));
        // Data under the RTF type that is not RTF counts as no conversion, the same as having
        // plain text alone.
        EXPECT_EQ(ClipboardMarkdownImporter::markdown(clipboard), std::nullopt);
    }
}
