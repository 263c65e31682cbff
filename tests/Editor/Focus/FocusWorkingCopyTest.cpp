/*
 * Checks the round trip between a memo and the copy that is edited in its place: fromMemo takes
 * the memo apart, the test changes the copy's fields, and appliedTo builds the memo to save. The
 * memo is passed in again on saving because the copy's fields do not show all of it, such as
 * reserved tags or a kept comment at the end of the body.
 */
#include "Editor/Focus/FocusWorkingCopy.h"

#include "Core/MemoTextUtilities.h"
#include "support/StorageTestKit.h"

#include <gtest/gtest.h>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

TEST(FocusWorkingCopy, OnlyAKeptCommentAtTheEndLeavesTheEditorAndComesBackOnSave)
{
    struct Case {
        const char *stored;
        const char *shown;
        const char *saved; // unedited save
    };
    const Case cases[] = {
        // A comment the writer typed inside the body is text: shown and saved byte for byte.
        {"第一行\n<!-- original: 示例 -->\n第三行", "第一行\n<!-- original: 示例 -->\n第三行",
         "第一行\n<!-- original: 示例 -->\n第三行"},
        // The older plain form at the end is written back in the current form.
        {"新文\n---\n<!-- original:\n旧文\n-->", "新文", "新文\n\n---\n<!-- original-base64:5pen5paH -->"},
        {"新文\n\n---\n<!-- original-base64:5pen5paH -->", "新文", "新文\n\n---\n<!-- original-base64:5pen5paH -->"},
    };
    for (const Case &c : cases) {
        Memo memo = StorageTestKit::memo(1, u(c.stored));
        const FocusWorkingCopy copy = FocusWorkingCopy::fromMemo(memo);
        EXPECT_EQ(copy.bodyText, u(c.shown)) << c.stored;
        // Holds for the second case too, where the saved body differs from the stored one: the new
        // form of the comment alone is no edit.
        EXPECT_FALSE(copy.differsFrom(memo));
        EXPECT_EQ(copy.appliedTo(memo).body, u(c.saved)) << c.stored;
    }
}

TEST(FocusWorkingCopy, SavesChipsWithInlineAndReservedTagsAndKeepsTranscribedRecordings)
{
    Memo memo = StorageTestKit::memo(1, u("正文"), {u("a.png"), u("b.m4a")});
    memo.tags = {u("飞书"), u("_feishu_import"), u("旧")};
    memo.setOriginalNames({{u("a.png"), u("图.png")}, {u("b.m4a"), u("录.m4a")}});
    FocusWorkingCopy copy = FocusWorkingCopy::fromMemo(memo);
    EXPECT_EQ(copy.tags, (QStringList{u("飞书"), u("旧")})) << "reserved tags are no chips";

    copy.tags = {u("旧"), u("#新，")};
    copy.bodyText = u("正文 #行内");
    copy.attachments = {u("a.png")};
    copy.audioTranscripts.insert(u("c.m4a"), AudioTranscript{u("说的话"), {AudioTranscriptSegment(u("说的话"), 0, 1)}});
    EXPECT_TRUE(copy.differsFrom(memo));

    const Memo saved = copy.appliedTo(memo);
    // Chips come first, in their order and cleaned ("#新，" becomes 新), then the tag written in the
    // body, then the memo's reserved tag. 飞书 is gone with its chip.
    EXPECT_EQ(saved.tags, (QStringList{u("旧"), u("新"), u("行内"), u("_feishu_import")}));
    // c.m4a was not in copy.attachments, just a key of audioTranscripts; saving adds it after the
    // listed files.
    EXPECT_EQ(saved.attachments(), (QStringList{u("a.png"), u("c.m4a")}));
    EXPECT_EQ(saved.originalNames(), (TextMap{{u("a.png"), u("图.png")}})) << "names of removed files go";
    EXPECT_EQ(saved.audioTranscripts().keys(), QStringList{u("c.m4a")});
    EXPECT_EQ(saved.memoId, memo.memoId);
    EXPECT_EQ(saved.updatedAt, memo.updatedAt);
}
