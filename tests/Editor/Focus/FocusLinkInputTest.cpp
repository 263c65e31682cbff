/*
 * Checks how text typed as a link becomes a stored address, how saving puts it into a body, and
 * how a correction begins and ends. The save table builds a fresh input for each case, so no state
 * passes between its rows. The last test keeps one input through a refused save, a correction and
 * a reset, because the order of calls matters there.
 */
#include "Editor/Focus/FocusLinkInput.h"

#include <gtest/gtest.h>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

DetectedLink linkFoundAs(const char *sourceText, const char *url)
{
    DetectedLink link;
    link.sourceText = u(sourceText);
    link.url = QUrl(u(url));
    return link;
}
} // namespace

TEST(FocusLinkInput, StoresTheTypedTextTrimmedWithAnAddedSchemeNeverAsQtRendersIt)
{
    struct Case {
        const char *typed;
        std::optional<QString> stored;
    };
    const Case cases[] = {
        {"example.com/读书", u("https://example.com/读书")},
        {"example.com/a b", std::nullopt},
        // Upper-case scheme and host, spaces around: kept as typed, only trimmed.
        {"  HTTP://Example.COM/Path?q=%41  ", u("HTTP://Example.COM/Path?q=%41")},
        {"ftp://example.com/file", std::nullopt},
        // Already holds "://", so nothing is put in front, and then there is no scheme.
        {"example.com?next=https://other.org", std::nullopt},
        {"https://", std::nullopt},
        {" \n ", std::nullopt},
        {"file:///etc/hosts", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FocusLinkInput::normalizedLinkText(u(c.typed)), c.stored) << c.typed;
}

TEST(FocusLinkInput, AppendsOnALineOfItsOwnOrReplacesTheFirstOccurrenceOfTheCorrectedLink)
{
    struct Case {
        const char *body;
        std::optional<DetectedLink> correcting;
        const char *typed;
        const char *expected;
    };
    // Blanks already in the body stay: " \n" ends in a line break, so none is added, while "正文  "
    // keeps its two spaces and gets one.
    const Case cases[] = {
        {"", std::nullopt, "a.com", "https://a.com"},
        {" \n", std::nullopt, "a.com", " \nhttps://a.com"},
        {"正文  ", std::nullopt, "a.com", "正文  \nhttps://a.com"},
        {"看 b.com 和 b.com", linkFoundAs("b.com", "http://b.com"), "https://c.com", "看 https://c.com 和 b.com"},
        // The corrected text is gone from the body: the link is added instead.
        {"别的", linkFoundAs("b.com", "http://b.com"), "c.com", "别的\nhttps://c.com"},
    };
    for (const Case &c : cases) {
        FocusLinkInput input;
        if (c.correcting)
            input.beginEditing(*c.correcting);
        input.setText(u(c.typed));
        EXPECT_EQ(input.saveInto(u(c.body)), u(c.expected)) << c.body;
        EXPECT_TRUE(input.text().isEmpty());
        // A successful save also ends the correction, so the next save would add a link.
        EXPECT_FALSE(input.editingSourceText().has_value());
    }
}

TEST(FocusLinkInput, AnUnusableLinkChangesNothingAndCorrectionStartsFromTheFullAddress)
{
    FocusLinkInput input;
    input.toggleOpen();
    input.setText(u("ftp://x.org"));
    EXPECT_FALSE(input.canSave());
    EXPECT_EQ(input.saveInto(u("正文")), std::nullopt);
    // The refused text stays in the field to be corrected.
    EXPECT_EQ(input.text(), u("ftp://x.org"));

    input.beginEditing(linkFoundAs("b.com/x", "http://b.com/x"));
    // The field shows the address with its scheme; the body's spelling is kept beside it to find
    // what to replace.
    EXPECT_EQ(input.text(), u("http://b.com/x"));
    EXPECT_EQ(input.editingSourceText(), u("b.com/x"));
    input.reset();
    EXPECT_TRUE(input.isOpen()) << "ending a correction keeps the add row as it was";
}
