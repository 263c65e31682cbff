/*
 * Checks the tag list put together on saving: cleaned chips first, then tags found in the body,
 * then the original tags that start with an underscore, with no tag twice.
 */
#include "Core/MemoSaveTags.h"

#include <gtest/gtest.h>

TEST(MemoSaveTags, MergesChipsInlineTagsAndReservedTags)
{
    struct Case {
        const char *name;
        QStringList chips;
        const char *body;
        QStringList originalTags;
        QStringList expected;
    };
    // Original tags without an underscore do not come back by themselves: "work" is dropped with a
    // plain body, but stays when the body still says #work.
    const Case cases[] = {
        {"nothing", {}, "plain", {"work"}, {}},
        {"chip spellings clean to one tag", {"#读书", "读书 "}, "", {}, {"读书"}},
        {"full-width solidus and bad paths", {"日记／阅读", "／a", "b//c", "＃x"}, "", {}, {"日记/阅读", "＃x"}},
        {"inline tag that is a chip keeps the chip position", {"a", "b"}, "see #b and #c", {}, {"a", "b", "c"}},
        {"inline tag survives a removed chip", {}, "still #work here", {"work"}, {"work"}},
        {"reserved tag kept last", {"a"}, "", {"_hidden", "a", "_feishu"}, {"a", "_hidden", "_feishu"}},
        {"reserved tag as a chip stays at its chip", {"_hidden", "a"}, "", {"_hidden"}, {"_hidden", "a"}},
        {"reserved tag written inline is saved once", {"a"}, "#_hidden text", {"_hidden"}, {"a", "_hidden"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoSaveTags::tagsForSave(c.chips, QString::fromUtf8(c.body), c.originalTags), c.expected) << c.name;
}
