#include "Core/MemoTextUtilities.h"

#include <gtest/gtest.h>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

TEST(MemoTextUtilities, KeptTextRoundTrips)
{
    const QString body = MemoTextUtilities::appendOriginal(u("abc"), u("x"));
    EXPECT_EQ(body, u("x\n\n---\n<!-- original-base64:YWJj -->"));
    EXPECT_EQ(MemoTextUtilities::extractOriginal(body), u("abc"));
    EXPECT_EQ(MemoTextUtilities::stripOriginalComment(body), u("x"));
    EXPECT_TRUE(MemoTextUtilities::hasOriginalComment(body));

    // Any text survives, comment look-alikes and line breaks included.
    const QString awkward = u("第一行 -->\n<!-- original: 😀\r\n");
    EXPECT_EQ(MemoTextUtilities::extractOriginal(MemoTextUtilities::appendOriginal(awkward, u("new"))), awkward);
}

TEST(MemoTextUtilities, ExtractsTheFirstFormThatReads)
{
    struct Case {
        const char *body;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"plain body", std::nullopt},
        {"x\n\n---\n<!-- original:\nold line 1\nold line 2\n-->", u("old line 1\nold line 2")},
        {"x <!-- original:one line -->", u("one line")},
        // A damaged payload falls back to an older comment.
        {"x <!-- original-base64:YWJ -->\n<!-- original:older -->", u("older")},
        {"x <!-- original-base64:YW=j -->\n<!-- original:older -->", u("older")},
        {"x <!-- original-base64://79 -->\n<!-- original:older -->", u("older")}, // bytes FF FE FD: not UTF-8
        {"x <!-- original-base64:YWJj -->\n<!-- original:older -->", u("abc")},
        {"<!-- original-base64:YQ== -->", u("a")},
        // The one-line form does not run across a line break.
        {"<!-- original:a\nb -->", std::nullopt},
        {"<!-- original:a\u2028b -->", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoTextUtilities::extractOriginal(u(c.body)), c.expected) << c.body;
}

TEST(MemoTextUtilities, StripsEveryFormAndTrims)
{
    struct Case {
        const char *body;
        const char *expected;
    };
    const Case cases[] = {
        {"  no comment \n", "no comment"},
        {"x\n---\n<!-- original:\nold\n-->", "x"},
        {"x\n\n---\n<!-- original-base64:YWJj -->\n\n", "x"},
        {"x<!-- original:old -->", "x"},
        {"x\n---\n\n<!-- original:old -->", "x\n---"},
        // Comments stacked at the end all go.
        {"x <!-- original:a -->\n<!-- original-base64:YWJj -->", "x"},
        // Only a comment that ends the body is the kept one; the writer's own stay whole.
        {"first\n\n---\n<!-- original-base64:YWJj -->\n\nsecond", "first\n\n---\n<!-- original-base64:YWJj -->\n\nsecond"},
        {"x <!-- original:old --> y", "x <!-- original:old --> y"},
        {"a <!-- original: typed\n\nparagraph\n\n---\n<!-- original-base64:YWJj -->",
         "a <!-- original: typed\n\nparagraph"},
        {"a <!-- original:typed --> b\n\n<!-- original:old -->", "a <!-- original:typed --> b"},
        // Unclosed, or closed before the end: not a kept comment.
        {"x\n<!-- original:old", "x\n<!-- original:old"},
        {"x <!-- original:a --> b -->", "x <!-- original:a --> b -->"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoTextUtilities::stripOriginalComment(u(c.body)), u(c.expected)) << c.body;
    EXPECT_TRUE(MemoTextUtilities::hasOriginalComment(u("<!-- original:\nold\n-->")));
    EXPECT_FALSE(MemoTextUtilities::hasOriginalComment(u("<!-- originally -->")));
}

TEST(MemoTextUtilities, KeptTextComesOnlyFromTheCommentsThatEndTheBody)
{
    struct Case {
        const char *body;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"plain body", std::nullopt},
        // A comment the writer typed inside the body is no kept text.
        {"第一行\n<!-- original: 示例 -->\n第三行", std::nullopt},
        {"x\n\n---\n<!-- original-base64:YWJj -->", u("abc")},
        {"x <!-- original:one line -->\n\n", u("one line")},
        // With two comments at the end the first one counts, as when reading the whole body.
        {"x\n<!-- original:first -->\n<!-- original:second -->", u("first")},
        // One inside and one at the end: only the end's.
        {"<!-- original:inside --> y\n<!-- original:end -->", u("end")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoTextUtilities::trailingOriginal(u(c.body)), c.expected) << c.body;
}
