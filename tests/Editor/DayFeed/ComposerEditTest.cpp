/*
 * Checks how a stored memo is edited in the composer. The tests put a memo on disk, bring it into
 * the composer, change it, then send or cancel, and compare the file, the edit context, the error
 * text and the draft. Most enter through editInComposer; the two about the time before the memo's
 * text is in call beginInputMemoEditing themselves and settle later. A save is judged against the
 * edit's baseline, so the conflict tests change the file after the edit has begun.
 */
#include "ComposerFixture.h"

#include "Core/MemoTextUtilities.h"

namespace {

class ComposerEditTest : public ComposerTest {
protected:
    // submitMemo only starts the save, and settling lets it finish, so the file can be read right
    // after. A test that needs something to happen between the two calls submitMemo itself.
    void send()
    {
        composer->submitMemo();
        settleComposer();
    }
};

TEST_F(ComposerEditTest, TheBannerNamesTheDayAndNumber)
{
    // A fixed day keeps the banner's text constant; the number 3 is padded to three digits, 003.
    const QDate day(2026, 5, 26);
    const Memo memo = put(day, 3, QStringLiteral("第三条"));
    ASSERT_TRUE(editInComposer(memo, day));
    ASSERT_TRUE(composer->inputEditContext());
    EXPECT_EQ(composer->inputEditContext()->bannerText(), QStringLiteral("正在编辑 2026-05-26 第 003 条"));
    EXPECT_EQ(composer->aiStatusMessage(), QStringLiteral("已回到输入框编辑"));
    EXPECT_TRUE(composer->isFocusWritingMode());
}

// Focus writing comes on at once, its cross-fade pictured before a long text is in; the
// memo's file is read on a worker, and the memo goes in when that answers, before what was
// typed meanwhile.
TEST_F(ComposerEditTest, FocusWritingComesFirstAndTheMemoOnceItsFileIsRead)
{
    const Memo memo = put(today, 1, QStringLiteral("我爱coffee"));
    ASSERT_TRUE(composer->beginInputMemoEditing(memo, today));
    EXPECT_TRUE(composer->isFocusWritingMode());
    EXPECT_TRUE(composer->inputText().isEmpty()) << "read on the main thread";
    // The edit context arrives together with the memo's text, not when the edit is asked for.
    EXPECT_FALSE(composer->inputEditContext());
    composer->setInputText(QStringLiteral("又想到"));

    settleComposer();
    EXPECT_EQ(composer->inputText(), QStringLiteral("我爱coffee\n\n又想到"));
    ASSERT_TRUE(composer->inputEditContext());
    EXPECT_EQ(composer->inputEditContext()->baseline, memo);
    // The count takes 我 and 爱 as one each, coffee as one word and 又想到 as three: 2 + 1 + 3 = 6.
    EXPECT_EQ(composer->inputCharCount(), 6);
    timers.advance(0ms);
    ASSERT_TRUE(draftOnDisk());
    // The draft has to name the memo, or a restart would bring the text back without its edit.
    EXPECT_EQ(draftOnDisk()->editingMemo, memo);
}

// While the memo's file is read, the same card's edit again is the edit under way, what is
// typed is saved as usual, a send waits for the memo, and the banner's cancel (or anything else emptying the composer)
// leaves the memo out.
TEST_F(ComposerEditTest, AnEditWhoseMemoIsStillReadIsTheSameEditAndIsCancelledWithTheComposer)
{
    const Memo memo = put(today, 1, QStringLiteral("原文"));
    ASSERT_TRUE(composer->beginInputMemoEditing(memo, today));
    EXPECT_TRUE(composer->beginInputMemoEditing(memo, today));
    EXPECT_FALSE(composer->aiError());
    composer->setInputText(QStringLiteral("补一句"));
    composer->writeQuickInputDraftToDisk();
    ASSERT_TRUE(draftOnDisk());
    EXPECT_EQ(draftOnDisk()->text, QStringLiteral("补一句")) << "typed while the memo is read, lost on a quit";
    composer->submitMemo();
    EXPECT_FALSE(composer->isSubmitting()) << "sent as a new memo instead of the edit";

    composer->cancelInputMemoEditing();
    // The read is still outstanding at the cancel. Settling now lets its answer arrive, and that
    // late answer must not fill the composer again.
    settleComposer();
    timers.advance(0ms);
    // Saves still waiting on a timer or in the queue run first, so a draft written late would be
    // caught below.
    flushDrafts();
    EXPECT_TRUE(composer->inputText().isEmpty());
    EXPECT_FALSE(composer->inputEditContext());
    EXPECT_FALSE(draftOnDisk());
    EXPECT_EQ(*onDisk(today, 1), memo);
}

TEST_F(ComposerEditTest, AKeptCommentStaysOutOfTheComposerAndIsWrittenBack)
{
    const QString body = MemoTextUtilities::appendOriginal(QStringLiteral("改写前"), QStringLiteral("可见的文字"));
    const Memo memo = put(today, 1, body);
    ASSERT_TRUE(editInComposer(memo, today));
    EXPECT_EQ(composer->inputText(), QStringLiteral("可见的文字"));
    EXPECT_EQ(composer->originalTextBeforeAI(), QStringLiteral("改写前"));
    send();
    // Only the visible text was in the composer, so an unchanged send must join the kept original
    // to it again and give the same body.
    EXPECT_EQ(onDisk(today, 1)->body, body);
    EXPECT_FALSE(composer->inputEditContext());
}

TEST_F(ComposerEditTest, ACommentQuotedInsideTheTextIsTheWritersOwn)
{
    // Text follows the comment here, so it counts as part of what was written: it stays in the
    // composer and no original is split off.
    const QString quoted = QStringLiteral("示例：\n<!-- original: 旧 -->\n后面的话");
    const Memo memo = put(today, 1, quoted);
    ASSERT_TRUE(editInComposer(memo, today));
    EXPECT_EQ(composer->inputText(), quoted);
    EXPECT_FALSE(composer->originalTextBeforeAI());
    send();
    EXPECT_EQ(onDisk(today, 1)->body, quoted);
}

TEST_F(ComposerEditTest, TheSameMemoAgainKeepsTheEditsAnotherIsRefusedWhileTheComposerHoldsText)
{
    const Memo first = put(today, 1, QStringLiteral("一"));
    const Memo second = put(today, 2, QStringLiteral("二"));
    ASSERT_TRUE(editInComposer(first, today));
    composer->setInputText(QStringLiteral("一改"));
    // The same day at another hour is still the same memo.
    EXPECT_TRUE(editInComposer(first, today));
    // Asking for the same memo again succeeds without loading it afresh, which would have replaced
    // 一改 with 一.
    EXPECT_EQ(composer->inputText(), QStringLiteral("一改"));

    EXPECT_FALSE(editInComposer(second, today));
    const QString refusal = QStringLiteral("输入框里还有未保存内容，先发送或取消后再编辑这条 memo");
    EXPECT_EQ(composer->aiError(), refusal);
    EXPECT_EQ(model->lastError(), refusal);

    // Only unsaved content stands in the way: once the text is emptied, the first memo's edit
    // gives place to the second.
    composer->setInputText(QString());
    EXPECT_TRUE(editInComposer(second, today));
    EXPECT_EQ(composer->inputEditContext()->memo.seqNumber, 2);
}

// An edit that came back and waits beside the composer is the edit of its memo: the card's
// edit-in-input brings it in, in place of an emptied edit of another memo, rather than a
// second edit read from the memo's file. Another memo's card opens as usual, the edit still
// waiting.
TEST_F(ComposerEditTest, TheCardOfAMemoWithAHeldEditBringsThatEditBack)
{
    const Memo first = put(today, 1, QStringLiteral("一"));
    const Memo second = put(today, 2, QStringLiteral("二"));
    ASSERT_TRUE(editInComposer(first, today));
    composer->setInputText(QStringLiteral("一改过"));
    composer->submitMemo();
    // The send is deliberately not settled yet. This typing and the other writer's change below
    // come before its outcome is handled, so the save meets a file that differs from its baseline,
    // and the failed edit is held because the composer is occupied.
    composer->setInputText(QStringLiteral("别的"));
    Memo outside = first;
    outside.body = QStringLiteral("别处改的");
    put(today, outside);
    settleComposer();
    ASSERT_EQ(composer->heldSends().size(), 1) << "the edit's save conflicted while the composer held typing";
    composer->setInputText(QString());

    EXPECT_TRUE(editInComposer(second, today));
    EXPECT_EQ(composer->inputText(), QStringLiteral("二"));
    EXPECT_EQ(composer->heldSends().size(), 1);
    composer->setInputText(QString());

    // The memo handed over carries the other writer's body, yet the held edit is still found for
    // it, and 一改过 comes in instead of 别处改的.
    EXPECT_TRUE(editInComposer(outside, today));
    EXPECT_EQ(composer->inputText(), QStringLiteral("一改过"));
    ASSERT_TRUE(composer->inputEditContext());
    // Keeping the old baseline means the change made elsewhere is not mistaken for the text this
    // edit began with.
    EXPECT_EQ(composer->inputEditContext()->baseline, first) << "the file the edit started from";
    EXPECT_TRUE(composer->heldSends().isEmpty());
    EXPECT_TRUE(composer->holdsReturnedSend());
}

TEST_F(ComposerEditTest, TagsKeepTheVisibleOnesThenTheNewThenTheReserved)
{
    // The reserved tag _hidden stands second on disk; after the send it must follow the tag newly
    // typed in the text.
    Memo memo = StorageTestKit::memo(1, QStringLiteral("旧"));
    memo.tags = {QStringLiteral("旧标签"), QStringLiteral("_hidden")};
    put(today, memo);
    ASSERT_TRUE(editInComposer(memo, today));
    composer->setInputText(QStringLiteral("新 #新标签"));
    send();
    EXPECT_EQ(onDisk(today, 1)->tags,
              (QStringList{QStringLiteral("旧标签"), QStringLiteral("新标签"), QStringLiteral("_hidden")}));
}

TEST_F(ComposerEditTest, CancelAndAnEmptiedEditLeaveTheMemoAsItWas)
{
    const Memo memo = put(today, 1, QStringLiteral("不变"));
    struct Case {
        const char *name;
        std::function<void()> end;
    };
    // Neither ending may write the memo: an added image is dropped by the cancel, and sending an
    // emptied edit does not empty or delete the memo.
    const std::vector<Case> cases{
        {"cancel after adding an image",
         [&] {
             composer->adoptAttachment({attachment(today, QStringLiteral("new.png")), QStringLiteral("new.png")});
             composer->cancelInputMemoEditing();
         }},
        {"send with nothing left",
         [&] {
             composer->setInputText(QString());
             send();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(editInComposer(memo, today));
        c.end();
        EXPECT_EQ(*onDisk(today, 1), memo);
        EXPECT_FALSE(composer->inputEditContext());
        EXPECT_TRUE(composer->inputText().isEmpty());
        EXPECT_TRUE(composer->pendingAttachments().isEmpty());
        // The store also reports a draft that is still queued, so this needs no flush first.
        EXPECT_FALSE(model->draftStore().loadQuickInputDraft());
    }
}

TEST_F(ComposerEditTest, AFailedSaveKeepsTheEditAndSaysWhy)
{
    const Memo memo = put(today, 1, QStringLiteral("原样"));
    ASSERT_TRUE(editInComposer(memo, today));
    Memo outside = memo;
    outside.body = QStringLiteral("别处");
    // Written after the edit took its baseline and before the send, which makes the save a
    // conflict.
    put(today, outside);
    composer->setInputText(QStringLiteral("我的改动"));
    send();
    EXPECT_EQ(composer->aiError(),
              QStringLiteral("笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。"));
    EXPECT_TRUE(composer->inputEditContext());
    // Nothing was typed after the send, so the failed edit is back in the composer itself and not
    // among the held sends.
    EXPECT_EQ(composer->inputText(), QStringLiteral("我的改动"));
    EXPECT_TRUE(composer->isFocusWritingMode());
    EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("别处"));
}

} // namespace
