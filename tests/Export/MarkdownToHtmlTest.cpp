/*
 * Feeds Markdown to the converter and compares the HTML byte for byte in its two modes, plain and
 * clipboard. The modes agree on structure but differ in paragraphs, headings and tables, which
 * carry inline styles for the clipboard. One table of cases covers blocks and inline runs, a
 * second one link targets, and each case runs in both modes.
 */
#include "Export/HTMLExporter.h"

#include "support/QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

using Mode = HTMLExporter::RenderMode;

// The inline styles of clipboard mode, so each row shows both renderings byte for byte.
const QString p = QStringLiteral("<p style=\"color:#f4f4f4;margin:0 0 12px 0;\">");
// The cell constants hold just the opening tag with its style; a row adds the text and the closing
// tag.
const QString thStyle = QStringLiteral("<th style=\"padding:18px 24px;text-align:left;border-bottom:1px solid "
                                       "#3d3d3d;color:#ffffff;font-weight:800;white-space:nowrap;\">");
const QString tdStyle = QStringLiteral("<td style=\"padding:18px 24px;text-align:left;border-bottom:1px solid "
                                       "#333333;color:#f5f5f5;font-weight:650;white-space:nowrap;\">");
// A clipboard table sits inside a styled div, so an expectation that starts with this has to close
// the table, then add a newline, then close the div.
const QString tableBoxOpen = QStringLiteral(
    "<div style=\"background:#1f1f1f;border-radius:18px;padding:26px 32px;margin:16px 0;display:inline-block;"
    "max-width:100%;\">\n<table style=\"border-collapse:collapse;width:100%;background:#1f1f1f;color:#f4f4f4;"
    "border-radius:18px;overflow:hidden;font-size:20px;font-weight:650;line-height:1.55;margin:16px 0;\">");

struct Case {
    const char *name;
    QString markdown;
    QString plain;
    QString clipboard;
};

// Rows where both modes agree (no heading, paragraph or table).
Case same(const char *name, QString markdown, QString html)
{
    // The same HTML is stored for both modes, so such a row fails if either mode starts to add a
    // style.
    return {name, std::move(markdown), html, html};
}

// Outside lists, tables and fences a line is a block of its own, so two lines give two paragraphs.
// Neighbouring items of one kind share a list, and an item of another kind closes it and opens the
// next. Indentation does not nest an item. A numbered item loses its number, so "7. x" is simply
// the first item of its list. Headings go to level three and need a space after the hashes, which
// leaves "#### x" and "#tag" as paragraphs.
std::vector<Case> cases()
{
    // Order matters where one line fits two rules: "- - -" is a rule, not a bullet, and "- [ ]"
    // with no text is a bullet, not a checkbox. A line holding just a carriage return is a
    // paragraph that keeps it, yet at the end of a numbered item it is dropped. In a fence
    // indentation and asterisks stay, and markup characters are escaped. The table row has two
    // cells under three headers, so an empty third is added. An open fence gives a code block if
    // lines follow it, otherwise nothing.
    return {
        same("empty body", QString(), QString()),
        same("blank lines", QStringLiteral("\n  \n\t\n"), QString()),
        {"two lines are two paragraphs", QStringLiteral("a\nb"), QStringLiteral("<p>a</p>\n<p>b</p>"),
         p + QStringLiteral("a</p>\n") + p + QStringLiteral("b</p>")},
        same("blank line closes bullets, end closes numbers", QStringLiteral("- a\n- b\n\n1. c"),
             QStringLiteral("<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n<ol>\n<li>c</li>\n</ol>")),
        same("numbered line switches lists and drops its number", QStringLiteral("* a\n7. x"),
             QStringLiteral("<ul>\n<li>a</li>\n</ul>\n<ol>\n<li>x</li>\n</ol>")),
        same("checklist then bullets", QStringLiteral("- [ ] x\n- [X] y\n- z"),
             QStringLiteral("<ul class=\"checklist\">\n<li><input type=\"checkbox\" disabled>x</li>\n"
                            "<li><input type=\"checkbox\" checked disabled>y</li>\n</ul>\n<ul>\n<li>z</li>\n</ul>")),
        same("a bare box is a bullet", QStringLiteral("- [ ]"), QStringLiteral("<ul>\n<li>[ ]</li>\n</ul>")),
        same("rules", QStringLiteral("***\n---\n- - -"), QStringLiteral("<hr>\n<hr>\n<hr>")),
        {"one or two hyphens are paragraphs", QStringLiteral("-\n--"), QStringLiteral("<p>-</p>\n<p>--</p>"),
         p + QStringLiteral("-</p>\n") + p + QStringLiteral("--</p>")},
        {"level four heading and quote without space", QStringLiteral("#### x\n>x\n#tag"),
         QStringLiteral("<p>#### x</p>\n<p>&gt;x</p>\n<p>#tag</p>"),
         p + QStringLiteral("#### x</p>\n") + p + QStringLiteral("&gt;x</p>\n") + p + QStringLiteral("#tag</p>")},
        {"markup is text", QStringLiteral("a < b & c <b>x</b>"),
         QStringLiteral("<p>a &lt; b &amp; c &lt;b&gt;x&lt;/b&gt;</p>"),
         p + QStringLiteral("a &lt; b &amp; c &lt;b&gt;x&lt;/b&gt;</p>")},
        {"inline runs in order", QStringLiteral("**b** *i* `c` [t](https://x.org/?a=1&b=2)"),
         QStringLiteral(
             "<p><strong>b</strong> <em>i</em> <code>c</code> <a href=\"https://x.org/?a=1&amp;b=2\">t</a></p>"),
         p
             + QStringLiteral(
                 "<strong>b</strong> <em>i</em> <code>c</code> <a href=\"https://x.org/?a=1&amp;b=2\">t</a></p>")},
        same("fenced code keeps indentation and asterisks", QStringLiteral("```js\n  <b>**x**</b> & y\n```"),
             QStringLiteral("<pre><code>  &lt;b&gt;**x**&lt;/b&gt; &amp; y</code></pre>")),
        {"short table row gets empty cells", QStringLiteral("| a | b | c |\n|---|:-:|---|\n| 1 | 2 |"),
         QStringLiteral("<table><thead><tr><th>a</th><th>b</th><th>c</th></tr></thead><tbody><tr><td>1</td>"
                        "<td>2</td><td></td></tr></tbody></table>"),
         tableBoxOpen + QStringLiteral("<thead><tr>") + thStyle + QStringLiteral("a</th>") + thStyle
             + QStringLiteral("b</th>") + thStyle + QStringLiteral("c</th></tr></thead><tbody><tr>") + tdStyle
             + QStringLiteral("1</td>") + tdStyle + QStringLiteral("2</td>") + tdStyle
             + QStringLiteral("</td></tr></tbody></table>\n</div>")},
        {"headings", QStringLiteral("# T\n## U\n### V"), QStringLiteral("<h1>T</h1>\n<h2>U</h2>\n<h3>V</h3>"),
         QStringLiteral(
             "<h1 style=\"color:#ffffff;font-size:34px;font-weight:850;line-height:1.35;margin:0 0 22px 0;\">"
             "T</h1>\n<h2 style=\"color:#ffffff;font-size:28px;font-weight:850;line-height:1.35;margin:0 0 "
             "22px 0;\">U</h2>\n<h3 style=\"color:#ffffff;font-size:23px;font-weight:850;line-height:1.35;"
             "margin:0 0 22px 0;\">V</h3>")},
        same("quote, indented items join one list", QStringLiteral("> q\n- a\n    - b"),
             QStringLiteral("<blockquote>q</blockquote>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>")),
        {"carriage return is not blank", QStringLiteral("\r\na"), QStringLiteral("<p>\r</p>\n<p>a</p>"),
         p + QStringLiteral("\r</p>\n") + p + QStringLiteral("a</p>")},
        same("numbered line before a carriage return", QStringLiteral("1. a\r\n2.\u3000b"),
             QStringLiteral("<ol>\n<li>a</li>\n<li>b</li>\n</ol>")),
        {"ideographic space is trimmed", QStringLiteral("\u3000x\u3000"), QStringLiteral("<p>x</p>"),
         p + QStringLiteral("x</p>")},
        // A fence never closed still shows what follows it.
        same("unclosed fence becomes a final code block", QStringLiteral("- a\n```\nkept <line>\n  two"),
             QStringLiteral("<ul>\n<li>a</li>\n</ul>\n<pre><code>kept &lt;line&gt;\n  two</code></pre>")),
        same("a lone unclosed fence adds nothing", QStringLiteral("```"), QString()),
    };
}

TEST(MarkdownToHtmlTest, RendersEachCaseByteExactInBothModes)
{
    for (const Case &c : cases()) {
        // Both checks sit on the same lines for all rows, so the trace is what names the failing
        // one.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HTMLExporter::markdownToHTML(c.markdown, Mode::plain), c.plain);
        EXPECT_EQ(HTMLExporter::markdownToHTML(c.markdown, Mode::clipboard), c.clipboard);
    }
}

// Link targets that could run script or leave the attribute show their text only; safe
// ones keep an escaped href.
TEST(MarkdownToHtmlTest, OnlySafeLinkTargetsBecomeLinksInBothModes)
{
    // inner is the HTML inside the paragraph; the loop adds the opening tag of the mode at hand.
    struct LinkCase {
        QString markdown;
        QString inner;
    };
    // A target ends at the first closing parenthesis. From "javascript:alert(1))" the target is
    // "javascript:alert(1", which is refused, and the second parenthesis stays as text, hence
    // "x)". Letter case, a leading space or a tab inside does not hide the scheme. A quote in a
    // target is escaped, so it cannot end the attribute. In "notes/a:b" the colon comes after a
    // slash and names no scheme, and the asterisks in "**java**script:y" belong to the target, so
    // it is not read as javascript.
    const std::vector<LinkCase> linkCases{
        {QStringLiteral("[x](javascript:alert(1))"), QStringLiteral("x)")},
        {QStringLiteral("[x](JavaScript:alert(1))"), QStringLiteral("x)")},
        {QStringLiteral("[x]( java\tscript:alert(1))"), QStringLiteral("x)")},
        {QStringLiteral("[x](data:text/html,<b>)"), QStringLiteral("x")},
        {QStringLiteral("[x](vbscript:y)"), QStringLiteral("x")},
        {QStringLiteral("[x](a\" onmouseover=\"alert(1))"),
         QStringLiteral("<a href=\"a&quot; onmouseover=&quot;alert(1\">x</a>)")},
        // Bold, italic and code markers inside a target stay the typed text, never markup.
        {QStringLiteral("[x](**java**script:y)"), QStringLiteral("<a href=\"**java**script:y\">x</a>")},
        {QStringLiteral("[x](https://e.org/`a`/*b*)"), QStringLiteral("<a href=\"https://e.org/`a`/*b*\">x</a>")},
        {QStringLiteral("[x](HTTPS://e.org)"), QStringLiteral("<a href=\"HTTPS://e.org\">x</a>")},
        {QStringLiteral("[x](mailto:a@b.c)"), QStringLiteral("<a href=\"mailto:a@b.c\">x</a>")},
        {QStringLiteral("[x](notes/a:b)"), QStringLiteral("<a href=\"notes/a:b\">x</a>")},
        {QStringLiteral("[x](#top)"), QStringLiteral("<a href=\"#top\">x</a>")},
    };
    for (const LinkCase &c : linkCases) {
        SCOPED_TRACE(c.markdown.toStdString());
        EXPECT_EQ(HTMLExporter::markdownToHTML(c.markdown, Mode::plain),
                  QStringLiteral("<p>") + c.inner + QStringLiteral("</p>"));
        // Targets must be judged alike in both modes; just the paragraph's opening tag differs.
        EXPECT_EQ(HTMLExporter::markdownToHTML(c.markdown, Mode::clipboard), p + c.inner + QStringLiteral("</p>"));
    }
}

} // namespace
