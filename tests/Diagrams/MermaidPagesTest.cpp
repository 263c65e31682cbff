/*
 * Checks the HTML of the error page and the lookup of page templates. The first test compares
 * escaped messages and the fixed frame around them. The second points the shared resource root at
 * a temporary folder, asks for pages there, then puts the earlier root back.
 */
#include "Diagrams/Engine/MermaidPages.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

TEST(MermaidPagesTest, ErrorPageEscapesTheAmpersandFirst)
{
    // The third message already looks escaped, so its own ampersand must be escaped once more.
    // Handling the ampersand after the angle brackets would also spoil the entities just made for
    // the second message.
    const struct { const char *message; const char *escaped; } cases[] = {
        {"a & b", "<pre>a &amp; b</pre>"},
        {"<script>", "<pre>&lt;script&gt;</pre>"},
        {"&lt;", "<pre>&amp;lt;</pre>"},
    };
    for (const auto &c : cases) {
        const QString page = MermaidPages::errorHTML(QString::fromUtf8(c.message));
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.escaped))) << c.message;
        EXPECT_TRUE(page.startsWith(QStringLiteral("<!doctype html>\n<html>\n<head>\n  <meta charset=\"utf-8\">")));
        EXPECT_TRUE(page.endsWith(QStringLiteral("</pre></div></body>\n</html>")));
    }
}

TEST(MermaidPagesTest, FindsPagesAtTheTopOfTheRootBeforeItsMermaidFolder)
{
    TempRoot root;
    for (const char *page : {"svg.html", "Mermaid/svg.html", "Mermaid/mermaid.html"})
        root.write(QString::fromUtf8(page), QByteArray("<html></html>"));
    // The root is static state that outlives this test, so the old value is kept for the last
    // check and for later tests.
    const QString previous = MermaidPages::resourceRoot();
    MermaidPages::setResourceRoot(root.path());
    const struct { const char *name; QString expected; } cases[] = {
        {"svg", root.path() + QStringLiteral("/svg.html")},
        {"mermaid", root.path() + QStringLiteral("/Mermaid/mermaid.html")},
        {"other", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidPages::templateURL(QString::fromUtf8(c.name), QStringLiteral("html")).toLocalFile(), c.expected)
            << c.name;
    MermaidPages::setResourceRoot(previous);
    EXPECT_EQ(MermaidPages::templateURL(QStringLiteral("mermaid"), QStringLiteral("html")),
              QUrl(QStringLiteral("qrc:/Mermaid/mermaid.html")));
}
