/*
 * Checks the removal of numbered attachment placeholders and U+FFFC from a text, with trimming of
 * the ends only on request.
 */
#include "Core/MemoTextSanitizer.h"

#include <gtest/gtest.h>

TEST(MemoTextSanitizer, RemovesPlaceholdersAndObjectReplacementCharacters)
{
    struct Case {
        const char *text;
        bool trimEdges;
        const char *expected;
    };
    // White space around a placeholder goes with it, so "see [附件 #3] here" closes up to "seehere",
    // while a placeholder on its own line leaves one line break.
    const Case cases[] = {
        {"  untouched  ", false, "  untouched  "},
        {"  trimmed  ", true, "trimmed"},
        {"before\n[图片 #2]\nafter", false, "before\nafter"},
        {"before\n  [Image #1]\t\r\nafter", false, "before\nafter"},
        {"see [附件 #3] here", false, "seehere"},
        {"[File#12]x", false, "x"},
        {"keep [image #1] and [图片 #] and [Photo #1]", false, "keep [image #1] and [图片 #] and [Photo #1]"},
        {"a\uFFFCb", false, "ab"},
        {"\uFFFC\n[图像 #1]\n", true, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoTextSanitizer::removingAttachmentPlaceholders(QString::fromUtf8(c.text), c.trimEdges),
                  QString::fromUtf8(c.expected))
            << c.text;
}
