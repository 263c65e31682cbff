/*
 * Follows a focus editor from opening to closing and checks what each way out leaves behind: the
 * memo on disk, its draft, its versions, and the callbacks to the card. Edits reach a draft after
 * a pause in typing or at closing, and a later open of the same memo brings them back along with
 * the copy they started from. Time passes when a test advances the manual timers, and draftOf()
 * and draftFiles() flush the draft queue before they look. The last part covers what is derived
 * from the text: tags, word count, links and the share payload.
 */
#include "Core/Concurrency/Background.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/VersionStore.h"
#include "Core/TextStats.h"
#include "Editor/Focus/FocusEditorFixture.h"
#include "support/QueueHold.h"

#include <QCoreApplication>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

TEST_F(FocusEditorTest, ABlankBodyOpensInTheEditorAndOpeningAndClosingWithoutEditsLeavesNoDraft)
{
    struct Case {
        const char *body;
        QStringList tags;
        bool preview;
    };
    // Blank bodies open for writing, a body with text opens in preview. The last body holds
    // nothing but the kept-text block, and that counts as blank too.
    const Case cases[] = {
        {"", {}, false},
        {" \n\t", {}, false},
        {"正文", {u("_feishu_import")}, true},
        {"\n\n---\n<!-- original-base64:5pen5paH -->", {}, false},
    };
    int seqNumber = 0;
    for (const Case &c : cases) {
        // Each case gets its own number, so neither its file nor a draft can be mistaken for that
        // of the case before.
        Memo memo = StorageTestKit::memo(++seqNumber, u(c.body));
        memo.tags = c.tags;
        put(today, memo);
        open(memo);
        EXPECT_EQ(editor->isPreviewMode(), c.preview) << c.body;
        EXPECT_FALSE(editor->hasUnsavedChanges()) << c.body;
        // editorClosing() is where unsaved edits would be written as a draft, so the check after
        // it shows that merely opening did not count as an edit.
        closeWindow();
        EXPECT_TRUE(draftFiles().isEmpty()) << c.body;
    }
}

TEST_F(FocusEditorTest, TenKeystrokesWithinHalfASecondWriteOneDraft600MillisecondsAfterTheLast)
{
    const Memo memo = put(today, 1, u("正文"));
    open(memo);
    // type() advances 50 ms after each character, so it returns at 500 ms, 50 ms after the tenth
    // keystroke. Then 50 + 549 = 599 ms, and the final 1 ms reaches 600.
    type(u("一二三四五六七八九十"), 50ms); // the last one at 450 ms
    timers.advance(549ms);                 // 599 ms after the last
    // draftOf() flushes the draft queue first, so a write that was queued but not yet done would
    // be seen here.
    EXPECT_FALSE(draftOf(memo)) << "no write while typing goes on";
    timers.advance(1ms);
    const auto draft = draftOf(memo);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->bodyText, u("正文一二三四五六七八九十"));
    EXPECT_EQ(timers.pendingCount(), 0) << "one write, nothing else waiting";

    // Typing back to the memo's text removes the draft at the next write.
    editor->setBodyText(u("正文"));
    timers.advance(600ms);
    EXPECT_TRUE(draftFiles().isEmpty());
}

TEST_F(FocusEditorTest, EditsComeBackAfterAnOutsideChangeAndTheirSaveFailsKeepingDiskAndDraft)
{
    const Memo memo = put(today, 1, u("原文"));
    open(memo);
    editor->setBodyText(u("我的修改"));
    editor->setNewTagText(u("读书"));
    editor->addTag();
    // The timers have not moved since the edits, so it is the closing that writes this draft.
    closeWindow();

    // Someone changes the memo file elsewhere; the card then shows the new copy.
    Memo outside = memo;
    // A copy of the memo keeps its number and memoId. Drafts are looked up by date and those two,
    // so the draft still belongs to the changed memo.
    outside.body = u("别处的修改");
    put(today, outside);
    const Memo current = *onDisk(today, 1);
    open(current);
    // The draft wins over the newer body on disk when the editor opens.
    EXPECT_EQ(editor->bodyText(), u("我的修改"));
    EXPECT_EQ(editor->tags(), QStringList{u("读书")});

    const QString conflict = u("笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。");
    // Run twice because the first failure must not move the baseline to the disk's copy. If it
    // did, the second save would no longer be seen as a conflict and would overwrite the outside
    // change.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        editor->save();
        finishSaving();
        ASSERT_EQ(saves.size(), attempt) << "a failed save can be tried again";
        EXPECT_EQ(saves.last().second.body, u("原文")) << "the baseline is the draft's starting copy";
        EXPECT_EQ(editor->focusError(), conflict);
        EXPECT_EQ(onDisk(today, 1)->body, u("别处的修改"));
        ASSERT_TRUE(draftOf(memo));
        EXPECT_EQ(draftOf(memo)->bodyText, u("我的修改"));
        // A failed save keeps the editor open, so the user's text stays in view.
        EXPECT_EQ(closes, 0);
    }
}

TEST_F(FocusEditorTest, SavingTwiceQuicklySavesOnceThenClosesWithoutADraft)
{
    const Memo memo = put(today, 1, u("原文"));
    open(memo);
    editor->setBodyText(u("新文"));
    // Typed into the tag field without addTag(), so the save has to pick it up.
    editor->setNewTagText(u("未按回车的标签"));
    editor->save();
    // Comes while the first save is under way and must be ignored: one entry in saves and one
    // close.
    editor->save();
    EXPECT_TRUE(editor->isSaving());
    finishSaving();
    ASSERT_EQ(saves.size(), 1);
    // The request's onCancel does the counting, so a successful save closes the editor through the
    // same callback as cancelling.
    EXPECT_EQ(closes, 1);
    const Memo written = *onDisk(today, 1);
    EXPECT_EQ(written.body, u("新文"));
    EXPECT_EQ(written.tags, QStringList{u("未按回车的标签")}) << "a typed tag is added before saving";
    closeWindow(); // the window goes after the save: it writes nothing any more
    EXPECT_TRUE(draftFiles().isEmpty());
}

// A save with nothing changed in the editor writes nothing, also for a memo the save steps
// would put into their own form (the body trimmed, inline tags added to the header, kept text
// in its plain form re-encoded): the user's file stays byte for byte as it was, and no copy of
// the same memo pushes real history out of the versions kept.
TEST_F(FocusEditorTest, SavingWithoutAChangeWritesNothing)
{
    const QString keptBase64 = u("\n\n---\n<!-- original-base64:") + QString::fromLatin1(u("旧文").toUtf8().toBase64())
        + u(" -->");
    // The first three are already in the form a save would write; the last three are not, so
    // saving them unchanged would rewrite the file if the editor compared only the results.
    const struct {
        const char *what;
        QString body;
        QStringList tags;
    } cases[] = {
        {"a plain body", u("正文"), {}},
        {"kept text in its Base64 form", u("新文") + keptBase64, {}},
        {"an inline tag the header lists", u("正文 #行内"), {u("行内")}},
        {"a body ending in a line break, which the editor trims", u("正文\n"), {}},
        {"an inline tag the header lacks", u("正文 #行内"), {}},
        {"kept text in the older plain form", u("新文\n---\n<!-- original:\n旧文\n-->"), {}},
    };
    int seqNumber = 0;
    for (const auto &c : cases) {
        Memo memo = StorageTestKit::memo(++seqNumber, c.body);
        memo.tags = c.tags;
        put(today, memo);
        // Padded to three digits as the day's files are named: 1 gives 001.md.
        const QString file = StorageTestKit::dayRelative(today, QStringLiteral("%1.md").arg(seqNumber, 3, 10, QLatin1Char('0')));
        const QByteArray stored = root.read(file);
        // The fixture lives through the whole loop, so its records are cleared to count this case
        // alone.
        saves.clear();
        closes = 0;
        open(*onDisk(today, seqNumber)); // as the card shows it
        ASSERT_FALSE(editor->hasUnsavedChanges()) << c.what;
        editor->save();
        finishSaving();
        // The editor still closes through onCancel although onSave was not called. The card must
        // not take a close as proof of a write.
        EXPECT_EQ(closes, 1) << c.what;
        EXPECT_EQ(saves.size(), 0) << c.what;
        EXPECT_EQ(root.read(file), stored) << c.what;
        EXPECT_EQ(VersionStore(paths, MemoStore(paths)).listVersions(today, seqNumber, memo.memoId).size(), 0)
            << c.what;
        closeWindow();
        EXPECT_TRUE(draftFiles().isEmpty()) << c.what;
    }
}

// Closing the window and the clear after a save queue their change of the draft without
// waiting for the disk, which a backup may keep busy for long; the next open sees it at once.
TEST_F(FocusEditorTest, ClosingAndSavingNeverWaitForTheDraftToReachTheDisk)
{
    const Memo memo = put(today, 1, u("原文"));
    // submit() puts the job in the queue and returns, so the hold can be started from the test's
    // own thread.
    const auto holdDrafts = [] {
        return std::make_unique<QueueHold>(
            [](std::function<void()> job) { DraftWriteQueue::shared().submit(std::move(job)); });
    };
    // Reads the store without flushDrafts(). Flushing would wait behind the held queue, and the
    // point is that the store answers from changes still queued.
    const auto queuedDraft = [&] { return model->draftStore().loadFocusDraft(today, 1, memo.memoId); };

    open(memo);
    editor->setBodyText(u("改了一半"));
    auto hold = holdDrafts();
    closeWindow();
    ASSERT_TRUE(queuedDraft());
    EXPECT_EQ(queuedDraft()->bodyText, u("改了一半"));
    EXPECT_TRUE(hold->release()) << "closing waited for the disk";
    ASSERT_TRUE(draftOf(memo));
    EXPECT_EQ(draftOf(memo)->bodyText, u("改了一半"));

    open(memo);
    ASSERT_EQ(editor->bodyText(), u("改了一半"));
    // The first hold was released above, so replacing it is harmless. This one must be in place
    // before the save queues its clear.
    hold = holdDrafts();
    editor->save();
    // The memo's save must come to its end with the draft queue still blocked; if it waited for
    // the clear, this would time out.
    finishSaving();
    EXPECT_FALSE(queuedDraft()) << "the saved memo has no draft";
    EXPECT_TRUE(hold->release()) << "the save's clear waited for the disk";
    EXPECT_TRUE(draftFiles().isEmpty());
}

TEST_F(FocusEditorTest, CancelAsksOnlyWithUnsavedChangesAndContinuingKeepsTheDraftUnlessTaken)
{
    const Memo memo = put(today, 1, u("原文"));
    open(memo);
    int asked = 0;
    QObject::connect(editor.get(), &FocusMemoEditorModel::discardConfirmationRequested, editor.get(), [&] { ++asked; });
    editor->cancelEdit();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(closes, 1);

    open(memo);
    // The connection belongs to one editor object and open() builds a new one, so it has to be
    // made again. The counter carries on from 0.
    QObject::connect(editor.get(), &FocusMemoEditorModel::discardConfirmationRequested, editor.get(), [&] { ++asked; });
    editor->setBodyText(u("改了"));
    editor->cancelEdit();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(closes, 1) << "nothing closes before the answer";
    editor->discardAndClose();
    EXPECT_EQ(closes, 2);
    // After discarding, closing must not write the dropped edits back as a draft.
    closeWindow();
    EXPECT_TRUE(draftFiles().isEmpty());

    for (const bool takes : {false, true}) {
        // Set before open(), because requestFor() offers the continue callback only when this
        // holds a value. False still offers it, but the composer then declines.
        composerTakes = takes;
        open(memo);
        EXPECT_TRUE(editor->canContinueInInput());
        editor->setBodyText(u("交给输入框"));
        editor->continueInInput();
        EXPECT_EQ(handedToComposer.last().body, u("交给输入框"));
        EXPECT_EQ(draftOf(memo).has_value(), !takes) << "declined: the draft is written at once";
        closeWindow();
        // Closing must not change the outcome: a declined text keeps its draft, and one the
        // composer took does not get a new one.
        EXPECT_EQ(draftOf(memo).has_value(), !takes);
        open(memo);
        // Removes the draft of the declined round, so the next one starts from the memo's own
        // text.
        editor->discardAndClose();
    }
}

TEST_F(FocusEditorTest, TypedTagsAreCleanedAndAddedOnceAndTheFieldKeepsWhatWasNotAdded)
{
    struct Case {
        const char *typed;
        bool canAdd;
        QStringList chipsAfter;
        const char *fieldAfter;
    };
    // Cleaning strips the leading # and the trailing full-width comma from the second entry. An
    // empty part, as in a//b or /读书, and a bare # cannot be added. 旧 is a valid tag already
    // present: adding is allowed, yet the chips stay the same and the text stays in the field.
    const Case cases[] = {
        {"日记/阅读", true, {u("旧"), u("日记/阅读")}, ""},
        {"#读书，", true, {u("旧"), u("读书")}, ""},
        {"a//b", false, {u("旧")}, "a//b"},
        {"/读书", false, {u("旧")}, "/读书"},
        {"#", false, {u("旧")}, "#"},
        {"旧", true, {u("旧")}, "旧"},
    };
    Memo memo = StorageTestKit::memo(1, u("正文"));
    memo.tags = {u("旧")};
    for (const Case &c : cases) {
        // open() drops the last editor without editorClosing() and no timer is advanced, so chips
        // from one case do not come back through a draft.
        open(memo);
        editor->setNewTagText(u(c.typed));
        EXPECT_EQ(editor->canAddTag(), c.canAdd) << c.typed;
        editor->addTag();
        EXPECT_EQ(editor->tags(), c.chipsAfter) << c.typed;
        EXPECT_EQ(editor->newTagText(), u(c.fieldAfter)) << c.typed;
    }
}

TEST_F(FocusEditorTest, CountAndLinksFollowTheTextTypedBeforeAPauseOf220Milliseconds)
{
    open(put(today, 1, u("你好")));
    EXPECT_EQ(editor->bodyWordCount(), 2);
    type(u(" 看 https://a.com/读书.html"), 10ms);
    // type() has already let 10 ms pass after the last character, so this reaches 219 ms and the
    // next step 220.
    timers.advance(209ms);
    EXPECT_EQ(editor->bodyWordCount(), 2);
    EXPECT_TRUE(editor->detectedLinks().isEmpty());
    timers.advance(1ms);
    EXPECT_EQ(editor->bodyWordCount(), 9); // 你好看读书, https a com html
    ASSERT_EQ(editor->detectedLinks().size(), 1);
    // The title is the last part of the address without its extension.
    EXPECT_EQ(editor->detectedLinks().first().title, u("读书"));
}

TEST_F(FocusEditorTest, SharingSendsTheSelectionElseTheTextElseTheStoredBodyWithoutItsKeptComment)
{
    struct Case {
        const char *typed;
        std::optional<QString> selection;
        const char *shared;
    };
    // An empty selection counts as none, but one of spaces is sent as it is. When the typed text
    // is blank, the stored body goes instead, cut before its kept-text block.
    const Case cases[] = {
        {"全文", std::nullopt, "全文"},
        {"全文", u(""), "全文"},
        {"全文", u("  "), "  "},
        {"   ", std::nullopt, "存的正文"},
    };
    Memo memo = StorageTestKit::memo(1, u("存的正文\n\n---\n<!-- original-base64:5pen5paH -->"));
    memo.tags = {u("读书"), u("_x")};
    for (const Case &c : cases) {
        open(memo);
        editor->setBodyText(u(c.typed));
        const FocusSharePayload first = editor->makeSharePayload(c.selection);
        EXPECT_EQ(first.bodyText, u(c.shared)) << c.typed;
        // The tag _x is left out: a leading underscore marks it as not for sharing.
        EXPECT_EQ(first.tags, QStringList{u("读书")});
        EXPECT_EQ(first.time, memo.time);
        EXPECT_EQ(first.date, today);
        EXPECT_NE(editor->makeSharePayload(c.selection).id, first.id) << "each share is a new request";
    }
}

TEST_F(FocusEditorTest, TheCardMayDestroyTheEditorFromInsideItsCallbacks)
{
    const Memo memo = put(today, 1, u("原文"));
    composerTakes = true;
    for (const bool viaComposer : {false, true}) {
        FocusEditorRequest request = requestFor(memo);
        // Destroys the editor while one of its own methods is still on the stack, so the editor
        // must not touch its members after making this call.
        request.onCancel = [this] { editor.reset(); };
        request.onContinueInInput = [this](const Memo &) {
            closeWindow(); // the dialog goes, writing its draft as any close does
            return true;
        };
        // Built by hand because open() would make its own request without the callbacks replaced
        // above.
        editor = std::make_unique<FocusMemoEditorModel>(request, environment());
        editor->open();
        editor->setBodyText(u("改了"));
        if (viaComposer) {
            editor->continueInInput();
        } else {
            editor->save();
            // finishSaving() cannot be used: it asks the editor whether it is saving, and here the
            // editor is gone by the end.
            EXPECT_TRUE(QTest::qWaitFor(
                [this] {
                    settle();
                    return !editor;
                },
                10000));
        }
        EXPECT_FALSE(editor);
        // On the composer path the close inside the callback leaves the edits as a draft, and the
        // returned true then means it must go, though the editor no longer exists.
        EXPECT_TRUE(draftFiles().isEmpty()) << (viaComposer ? "continued" : "saved");
    }
}

// A long text is counted and searched for links on the worker pool, at opening and after a
// pause in typing alike; the newest text's answer is the one shown.
TEST_F(FocusEditorTest, ALongTextIsCountedAndSearchedForLinksOffTheMainThread)
{
    // Adds three characters at a time until the length passes 40000, so it ends at 40002.
    QString body;
    while (body.size() <= 40000)
        body += u("读书 ");
    open(put(today, 1, body + u("https://a.com/x")));
    EXPECT_EQ(editor->bodyWordCount(), 0) << "not counted on the main thread";
    Background::waitForDone();
    // The worker's answer comes back as an event on the main thread, so waiting for the pool alone
    // would not show it.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->bodyWordCount(), TextStats::meaningfulCount(body + u("https://a.com/x")));
    EXPECT_EQ(editor->detectedLinks().size(), 1);

    type(u(" https://b.com/y"), 10ms);
    timers.advance(220ms);
    // The pause has passed but its answer has not been delivered, so the earlier result stays on
    // show.
    EXPECT_EQ(editor->detectedLinks().size(), 1);
    Background::waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->detectedLinks().size(), 2);

    // The same long text brought back from its draft.
    const QString typed = editor->bodyText();
    closeWindow();
    // The memo on disk has one link, the draft laid over it has two. The final count of 2 shows
    // that the restored text was searched, not the stored one.
    open(*onDisk(today, 1));
    ASSERT_EQ(editor->bodyText(), typed);
    EXPECT_TRUE(editor->detectedLinks().isEmpty()) << "the draft is not searched on the main thread";
    Background::waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->bodyWordCount(), TextStats::meaningfulCount(typed));
    EXPECT_EQ(editor->detectedLinks().size(), 2);
}
