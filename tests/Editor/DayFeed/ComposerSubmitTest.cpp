#include "ComposerFixture.h"

#include "Core/MemoRowKey.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Storage/FileError.h"
#include "Editor/DayFeed/ReturnedSend.h"
#include "support/FileSizeLimit.h"

#include <QFile>

namespace {

class ComposerSubmitTest : public ComposerTest {
protected:
    bool draftFileExists() const
    {
        flushDrafts();
        return QFile::exists(paths.rootPath() + QStringLiteral("/.drafts/quick-input.json"));
    }

    void send()
    {
        composer->submitMemo();
        settleComposer();
    }

    // The text of the draft on disk; empty when there is no draft file.
    QString draftText() const
    {
        const auto draft = draftOnDisk();
        return draft ? draft->text : QString();
    }
};

TEST_F(ComposerSubmitTest, TwoQuickSendsMakeOneMemoOfTodayAndEmptyTheComposer)
{
    model->loadDay(today.addDays(-4));
    settleComposer();
    composer->setInputText(QStringLiteral("今天 #日记"));
    composer->setSelectedMood(3);
    composer->submitMemo();
    composer->submitMemo();
    EXPECT_TRUE(composer->isSubmitting());
    settleComposer();

    const auto written = onDisk(today, 1);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->body, QStringLiteral("今天 #日记"));
    EXPECT_EQ(written->tags, QStringList{QStringLiteral("日记")});
    EXPECT_EQ(written->mood, 3);
    EXPECT_EQ(written->source, QStringLiteral("zavelo"));
    EXPECT_FALSE(onDisk(today, 2));

    EXPECT_TRUE(composer->inputText().isEmpty());
    EXPECT_FALSE(composer->selectedMood());
    EXPECT_FALSE(composer->isSubmitting());
    EXPECT_FALSE(draftFileExists());
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::all);
    // The row key comes from the day, not from the moment of the send.
    EXPECT_EQ(composer->newlyInsertedMemoKey(), MemoRowKey::make(today, 1));
    timers.advance(899ms);
    EXPECT_TRUE(composer->newlyInsertedMemoKey());
    timers.advance(1ms);
    EXPECT_FALSE(composer->newlyInsertedMemoKey());
}

// A send shows every memo again from the first page, once: the rows shown before (every
// memo, after a jump to the end) are not rebuilt first with the new memo in them, a copy of
// each row the load then replaces at once.
TEST_F(ComposerSubmitTest, ASendShowsTheFirstPageOnceWithoutRebuildingTheRowsShownBefore)
{
    for (int day = 1; day <= 60; ++day)
        put(today.addDays(-day), 1, QStringLiteral("m%1").arg(day));
    model->loadAllMemos();
    settle();
    model->loadAllDisplayMemos();
    ASSERT_EQ(model->displayMemos().size(), 60);
    QList<qsizetype> rowsShown;
    QObject::connect(model.get(), &DayViewModel::displayMemosChanged, model.get(),
                     [&] { rowsShown.append(model->displayMemos().size()); });

    type(QStringLiteral("新的一条"));
    send();

    EXPECT_EQ(rowsShown, QList<qsizetype>{50});
    ASSERT_EQ(model->allMemos().size(), 61);
    EXPECT_EQ(model->displayMemos().first().memo->body, QStringLiteral("新的一条"));
}

// The writes wait (the root's queue is busy, e.g. with a backup): each send takes its text
// out of the composer at once, the next one queues behind it, and typing goes on. Until its
// memo is written a send stays in the draft, in front of the typing, so a kill loses nothing.
TEST_F(ComposerSubmitTest, SendsWaitingForTheDiskKeepTheirOrderAndLeaveNewerTypingAlone)
{
    composer->setFocusWritingMode(true);
    type(QStringLiteral("第一条"));
    composer->submitMemo();
    EXPECT_TRUE(composer->inputText().isEmpty());
    EXPECT_TRUE(composer->isSubmitting());
    EXPECT_TRUE(composer->isFocusWritingMode()) << "until a memo is written";
    EXPECT_EQ(draftText(), QStringLiteral("第一条")) << "the send waiting is in the draft";
    type(QStringLiteral("第二条 #晚间"));
    timers.advance(ComposerModel::draftSaveDelay);
    EXPECT_EQ(draftText(), QStringLiteral("第一条\n\n第二条 #晚间")) << "typed during the first send";
    EXPECT_TRUE(composer->canSubmit()) << "a send on its way does not hold back the next";
    composer->submitMemo();
    type(QStringLiteral("还没写完"));
    EXPECT_FALSE(onDisk(today, 1));

    // The draft naming the first send is on the disk, so its memo is written; then the draft
    // is saved again without it.
    QCoreApplication::processEvents();
    background->runAll();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(onDisk(today, 1));
    EXPECT_FALSE(onDisk(today, 2));
    EXPECT_FALSE(composer->isFocusWritingMode());
    EXPECT_EQ(draftText(), QStringLiteral("第二条 #晚间\n\n还没写完"));

    settleComposer();
    ASSERT_TRUE(onDisk(today, 1));
    ASSERT_TRUE(onDisk(today, 2));
    EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("第一条"));
    EXPECT_EQ(onDisk(today, 2)->body, QStringLiteral("第二条 #晚间"));
    EXPECT_EQ(onDisk(today, 2)->tags, QStringList{QStringLiteral("晚间")});
    EXPECT_FALSE(onDisk(today, 3));
    EXPECT_EQ(composer->inputText(), QStringLiteral("还没写完"));
    EXPECT_EQ(draftText(), QStringLiteral("还没写完"));
    EXPECT_FALSE(composer->isSubmitting());
    EXPECT_EQ(composer->newlyInsertedMemoKey(), MemoRowKey::make(today, 2));
}

// Until their memos are written, the draft holds the sends on their way: joined with the
// typing in the fields every reader takes (their texts, attachments and names, the newer
// mood), and each as it was taken in its record of sends. Failed, each comes back as that
// record keeps it, beside the typing, which stays as it is.
TEST_F(ComposerSubmitTest, TheDraftHoldsEverySendOnItsWayJoinedAndEachOnItsOwn)
{
    // Attachments whose files are gone make both writes fail.
    composer->adoptAttachment({QStringLiteral("gone-1.png"), QStringLiteral("一.png")});
    composer->setSelectedMood(2);
    type(QStringLiteral("第一条"));
    composer->submitMemo();
    composer->adoptAttachment({QStringLiteral("gone-2.png"), QStringLiteral("二.png")});
    type(QStringLiteral("第二条"));
    composer->submitMemo();
    type(QStringLiteral("还在写"));
    composer->setSelectedMood(5);
    timers.advance(ComposerModel::draftSaveDelay);
    const auto draft = draftOnDisk();
    ASSERT_TRUE(draft && draft->sendsOnTheirWay);
    for (const char *text : {"第一条", "第二条", "还在写"})
        EXPECT_TRUE(draft->text.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(draft->pendingAttachments, (QStringList{QStringLiteral("gone-1.png"), QStringLiteral("gone-2.png")}));
    EXPECT_EQ(draft->pendingOriginalNames.value(QStringLiteral("gone-2.png")), QStringLiteral("二.png"));
    EXPECT_EQ(draft->selectedMood, 5);
    const QList<DraftStore::SendsOnTheirWay::Send> sends = draft->sendsOnTheirWay->sends;
    ASSERT_EQ(sends.size(), 2);
    EXPECT_EQ(sends.first().taken.text, QStringLiteral("第一条"));
    EXPECT_EQ(sends.first().taken.selectedMood, 2);
    EXPECT_EQ(sends.last().taken.pendingAttachments, QStringList{QStringLiteral("gone-2.png")});

    settleComposer();
    ASSERT_FALSE(composer->isSubmitting());
    EXPECT_FALSE(onDisk(today, 1));
    EXPECT_EQ(composer->inputText(), QStringLiteral("还在写"));
    EXPECT_EQ(composer->selectedMood(), 5);
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    ASSERT_EQ(composer->heldSends().size(), 2);
    for (qsizetype i = 0; i < sends.size(); ++i)
        EXPECT_EQ(composer->heldSends().at(i).sent, sends.at(i)) << i;
    EXPECT_EQ(draftOnDisk()->text, draft->text) << "still every one of them";
}

// An edit saved from the composer stays in the draft as an edit until its save lands.
TEST_F(ComposerSubmitTest, AnEditWaitingForItsSaveStaysInTheDraftAsAnEdit)
{
    const Memo memo = put(today, 1, QStringLiteral("原文"));
    ASSERT_TRUE(editInComposer(memo, today));
    composer->setInputText(QStringLiteral("改过"));
    composer->submitMemo();
    EXPECT_FALSE(composer->inputEditContext());
    const auto draft = draftOnDisk();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->text, QStringLiteral("改过"));
    ASSERT_TRUE(draft->editingMemo);
    EXPECT_EQ(draft->editingMemo->seqNumber, 1);
    EXPECT_EQ(draft->editingMemoDate, today.startOfDay());

    settleComposer();
    EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("改过"));
    EXPECT_FALSE(draftFileExists());
}

// A failed send comes back whole, never joined with what was typed since: that typing stays
// in the composer and the send waits beside it; once a send empties the composer, it comes in
// with its attachments, names and mood, and why it failed.
TEST_F(ComposerSubmitTest, AFailedSendComesBackOnItsOwnBesideWhatWasTypedSince)
{
    // An attachment whose file is gone makes the write fail.
    composer->adoptAttachment({QStringLiteral("gone.png"), QStringLiteral("原图.png")});
    composer->setSelectedMood(2);
    type(QStringLiteral("留住我"));
    composer->submitMemo();
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    type(QStringLiteral("新写的"));
    composer->setSelectedMood(4);

    settleComposer();
    EXPECT_EQ(composer->inputText(), QStringLiteral("新写的"));
    EXPECT_EQ(composer->selectedMood(), 4);
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    ASSERT_EQ(composer->heldSends().size(), 1);
    const std::optional<QString> failure = composer->heldSends().first().failure;
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("保存失败，草稿已保留：")));
    EXPECT_EQ(composer->heldSends().first().summary(), QStringLiteral("未发送的新 memo：留住我"));
    EXPECT_FALSE(onDisk(today, 1));

    composer->submitMemo();
    EXPECT_EQ(composer->inputText(), QStringLiteral("留住我"));
    EXPECT_EQ(composer->pendingAttachments(), QStringList{QStringLiteral("gone.png")});
    EXPECT_EQ(composer->pendingOriginalNames().value(QStringLiteral("gone.png")), QStringLiteral("原图.png"));
    EXPECT_EQ(composer->selectedMood(), 2);
    EXPECT_EQ(composer->aiError(), failure);
    EXPECT_TRUE(composer->heldSends().isEmpty());
    settleComposer();
    EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("新写的"));
    EXPECT_FALSE(onDisk(today, 2));
    EXPECT_EQ(draftText(), QStringLiteral("留住我"));
}

TEST_F(ComposerSubmitTest, PlaceholdersAloneMakeAttachmentRecordWithAnAttachmentAndNothingWithout)
{
    composer->setInputText(QStringLiteral("[Image #1]\n"));
    EXPECT_FALSE(composer->isReadyToSend());
    send();
    EXPECT_FALSE(onDisk(today, 1));

    composer->adoptAttachment({attachment(today, QStringLiteral("a1b2c3d4.png")), QStringLiteral("猫.png")});
    EXPECT_TRUE(composer->canSubmit());
    send();
    const auto written = onDisk(today, 1);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->body, QStringLiteral("附件记录"));
    EXPECT_EQ(written->attachments(), QStringList{QStringLiteral("a1b2c3d4.png")});
    EXPECT_EQ(written->originalNames().value(QStringLiteral("a1b2c3d4.png")), QStringLiteral("猫.png"));
}

TEST_F(ComposerSubmitTest, TextCleanUpAndTagChoice)
{
    composer->setAllTags({{QStringLiteral("生活"), 3, QStringLiteral("2025-03-01:000001")},
                          {QStringLiteral("工作"), 1, QStringLiteral("2025-01-01:000001")}});
    struct Case {
        const char *name;
        QString text;
        QString body;
        QStringList tags;
    };
    const std::vector<Case> cases{
        {"inline placeholder joins words",
         QStringLiteral("hello [图片 #2] world"),
         QStringLiteral("helloworld"),
         {QStringLiteral("生活")}},
        {"no inline tag takes the suggestion",
         QStringLiteral("随便写写生活"),
         QStringLiteral("随便写写生活"),
         {QStringLiteral("生活")}},
        {"an inline tag wins",
         QStringLiteral("  写了 #工作  "),
         QStringLiteral("写了 #工作"),
         {QStringLiteral("工作")}},
    };
    int seqNumber = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        composer->setInputText(c.text);
        timers.advance(180ms);
        settleComposer(); // the suggestion, ranked on a worker
        send();
        const auto written = onDisk(today, ++seqNumber);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->body, c.body);
        EXPECT_EQ(written->tags, c.tags);
    }
}

TEST_F(ComposerSubmitTest, AfterARewriteWithTheAttachmentsTakenOutTheMemoCarriesTheSnapshot)
{
    AudioTranscript transcript;
    transcript.text = QStringLiteral("你好");
    DraftStore::QuickInputDraft draft;
    draft.text = QStringLiteral("润色的话");
    draft.originalTextBeforeAI = QStringLiteral("原来的话");
    draft.attachmentsSnapshotBeforeAI = DraftStore::AttachmentsSnapshot(
        {attachment(today, QStringLiteral("pic.png"))}, {{attachment(today, QStringLiteral("voice.m4a")), transcript}});
    draft.selectedDate = today.startOfDay();
    draft.updatedAt = today.startOfDay();
    model->draftStore().saveQuickInputDraft(draft);
    composer->restoreQuickInputDraftIfNeeded();
    settleComposer();

    send();
    const auto written = onDisk(today, 1);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->attachments(), (QStringList{QStringLiteral("pic.png"), QStringLiteral("voice.m4a")}));
    EXPECT_EQ(written->audioTranscripts().value(QStringLiteral("voice.m4a")).text, QStringLiteral("你好"));
    EXPECT_EQ(MemoTextUtilities::extractOriginal(written->body), QStringLiteral("原来的话"));
    EXPECT_TRUE(written->body.startsWith(QStringLiteral("润色的话\n\n---\n<!-- original-base64:")));
    EXPECT_FALSE(composer->originalTextBeforeAI());
}

// The refusal promises the draft keeps the text only once a draft on the disk holds it: typed
// a moment ago, the text is in the composer alone until the draft's delay has passed.
TEST_F(ComposerSubmitTest, ASendDuringARecordingIsRefusedWithEverythingKept)
{
    composer->setInputText(QStringLiteral("说到一半"));
    recorder->setRecording(true);
    EXPECT_FALSE(composer->canSubmit());
    send();
    EXPECT_EQ(composer->aiError(), QStringLiteral("请先结束录音并等待转写完成。"));
    EXPECT_EQ(composer->inputText(), QStringLiteral("说到一半"));
    EXPECT_FALSE(onDisk(today, 1));
    EXPECT_FALSE(composer->isSubmitting());

    timers.advance(ComposerModel::draftSaveDelay);
    settleComposer();
    ASSERT_EQ(draftText(), QStringLiteral("说到一半"));
    EXPECT_EQ(composer->aiError(), QStringLiteral("请先结束录音并等待转写完成，草稿会保留。"));
    send();
    EXPECT_EQ(composer->aiError(), QStringLiteral("请先结束录音并等待转写完成，草稿会保留。"));
}

TEST_F(ComposerSubmitTest, AFailedCreationKeepsEverythingAndTheDraft)
{
    // An attachment whose file is gone makes the write fail.
    composer->adoptAttachment({QStringLiteral("gone.png"), QStringLiteral("gone.png")});
    composer->setInputText(QStringLiteral("留住我"));
    composer->setFocusWritingMode(true);
    send();
    EXPECT_TRUE(composer->isFocusWritingMode()) << "focus writing ends only with a memo written";
    ASSERT_TRUE(composer->aiError());
    EXPECT_TRUE(composer->aiError()->startsWith(QStringLiteral("保存失败，草稿已保留：")));
    EXPECT_GT(composer->aiError()->size(), QStringLiteral("保存失败，草稿已保留：").size());
    EXPECT_EQ(composer->inputText(), QStringLiteral("留住我"));
    EXPECT_EQ(composer->pendingAttachments(), QStringList{QStringLiteral("gone.png")});
    EXPECT_TRUE(composer->canSubmit());
    ASSERT_TRUE(draftOnDisk());
    EXPECT_EQ(draftOnDisk()->text, QStringLiteral("留住我"));
    EXPECT_FALSE(onDisk(today, 1));
}

// On a disk that takes nothing, the draft fails as the memo does: the line says the text is
// only in the composer, while the draft is tried again as usual, and once one is written, the
// line says the draft kept it, beside the composer as in it.
TEST_F(ComposerSubmitTest, AFailedSendWhoseDraftFailedTooSaysItIsOnlyInTheComposer)
{
    const QString onlyHere = QStringLiteral("保存失败，草稿也未能写入，内容只在输入框中：");
    const QString kept = QStringLiteral("保存失败，草稿已保留：");
    // A file where the drafts folder belongs: no draft can be written.
    root.write(QStringLiteral(".drafts"), QByteArray("in the way"));
    for (const QString &text : {QStringLiteral("留住我"), QStringLiteral("也留住我")}) {
        composer->adoptAttachment({QStringLiteral("gone.png"), QStringLiteral("gone.png")});
        composer->setInputText(text);
        composer->submitMemo();
    }
    composer->setInputText(QStringLiteral("新写的"));
    settleComposer();
    ASSERT_EQ(composer->heldSends().size(), 2);
    for (const ReturnedSend &held : composer->heldSends()) {
        ASSERT_TRUE(held.failure);
        EXPECT_TRUE(held.failure->startsWith(onlyHere)) << held.failure->toStdString();
        EXPECT_GT(held.failure->size(), onlyHere.size());
    }
    EXPECT_FALSE(draftFileExists());

    // Taken into the composer, the first says the same; the disk takes drafts again.
    composer->setInputText(QString());
    composer->putHeldSendBack(0);
    ASSERT_EQ(composer->inputText(), QStringLiteral("留住我"));
    EXPECT_TRUE(composer->aiError()->startsWith(onlyHere));
    QFile::remove(paths.rootPath() + QStringLiteral("/.drafts"));
    type(QStringLiteral("！"));
    timers.advance(700ms);
    settleComposer();
    ASSERT_TRUE(draftFileExists());
    ASSERT_TRUE(composer->aiError());
    EXPECT_TRUE(composer->aiError()->startsWith(kept)) << composer->aiError()->toStdString();
    ASSERT_EQ(composer->heldSends().size(), 1);
    EXPECT_TRUE(composer->heldSends().first().failure->startsWith(kept));
}

// On a full disk neither the memo nor the draft naming the send is written: the line says
// the draft kept what was sent when a draft on the disk holds it (saved before the send, or
// read at the start), else that it is only in the composer, until a draft holding it lands.
// An edit's line names the memo, which is unchanged, never the file its write failed on.
TEST_F(ComposerSubmitTest, ASendFailingOnAFullDiskSaysWhetherADraftOnTheDiskHoldsIt)
{
    enum class DraftBefore { savedHoldingIt, savedHoldingLess, readAtStartHoldingIt };
    const QString reason = FileError::fromErrno(FileError::Kind::writeFailed, QStringLiteral("a.md"), EFBIG).reason();
    const QString edited = ComposerEditContext{today, put(today, 1, QStringLiteral("原文")), Memo{}}.memoName();
    const QString newMemoKept = QStringLiteral("保存失败，草稿已保留：");
    const QString editKept = QStringLiteral("保存失败，%1未改动，修改仍在输入框中，草稿已保留：%2").arg(edited, reason);
    const struct {
        const char *label;
        bool edit;
        DraftBefore draft;
        QString line;
    } cases[] = {
        {"a new memo, a draft saved holding it", false, DraftBefore::savedHoldingIt, newMemoKept},
        {"a new memo, a draft saved holding less", false, DraftBefore::savedHoldingLess,
         QStringLiteral("保存失败，草稿也未能写入，内容只在输入框中：")},
        {"a new memo, the draft read at the start holding it", false, DraftBefore::readAtStartHoldingIt, newMemoKept},
        {"an edit, a draft saved holding it", true, DraftBefore::savedHoldingIt, editKept},
        {"an edit, a draft saved holding less", true, DraftBefore::savedHoldingLess,
         QStringLiteral("保存失败，%1未改动，草稿也未能写入，修改只在输入框中：%2").arg(edited, reason)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.edit) {
            ASSERT_TRUE(editInComposer(*onDisk(today, 1), today));
            timers.advance(0ms);
        }
        const QString sent = composer->inputText() + QStringLiteral("，写完了");
        std::optional<FileSizeLimit> fullDisk;
        if (c.draft == DraftBefore::readAtStartHoldingIt) {
            DraftStore::QuickInputDraft draft;
            draft.text = sent;
            draft.selectedDate = today.startOfDay();
            draft.updatedAt = today.startOfDay();
            model->draftStore().saveQuickInputDraft(draft);
            // Started on a full disk: the draft brought back cannot be saved again.
            fullDisk.emplace(0);
            composer = makeComposer(seams());
            composer->restoreQuickInputDraftIfNeeded();
            settleComposer();
            timers.advance(0ms);
            settleComposer();
            ASSERT_EQ(composer->inputText(), sent);
        } else {
            composer->setInputText(c.draft == DraftBefore::savedHoldingIt ? sent : sent.chopped(1));
            composer->saveQuickInputDraft();
            settleComposer();
            composer->setInputText(sent);
            fullDisk.emplace(0);
        }
        composer->submitMemo();
        settleComposer();
        fullDisk.reset();
        ASSERT_TRUE(composer->aiError());
        EXPECT_TRUE(composer->aiError()->startsWith(c.line)) << composer->aiError()->toStdString();
        if (c.edit) {
            EXPECT_FALSE(composer->aiError()->contains(QStringLiteral(".md"))) << composer->aiError()->toStdString();
        }
        EXPECT_EQ(composer->inputText(), sent);
        EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("原文"));

        // The disk has room again: the next draft holds it, and the line says so.
        type(QStringLiteral("！"));
        timers.advance(ComposerModel::draftSaveDelay);
        settleComposer();
        EXPECT_TRUE(composer->aiError()->startsWith(c.edit ? editKept : newMemoKept))
            << composer->aiError()->toStdString();
        composer->cancelInputMemoEditing();
        settleComposer();
    }
}

} // namespace
