/*
 * Checks what the composer does with a recorder: it takes in the finished file, its transcript and
 * its errors, and gives the editor the focus back. The tests play the recorder by calling the
 * callbacks the composer gave to the fake one. An import only returns a future; its copy waits in
 * `background` until settleComposer() runs it, so results are read after that. Drafts are read
 * back from disk to see what a later start would find.
 */
#include "ComposerFixture.h"

#include "Core/Storage/Drafts/QuickInputDraft.h"

#include <QDir>
#include <QSignalSpy>
#include <future>
#include <optional>
#include <thread>

namespace {

class ComposerRecordingTest : public ComposerTest {};

TEST_F(ComposerRecordingTest, AFinishedRecordingBecomesAPendingAttachmentWithItsTranscriptAndText)
{
    // The first call fetches the composer's callback, the second runs it, after which the folder
    // exists.
    const QString folder = recorder->onRecordingsDir()();
    EXPECT_TRUE(QDir(folder).exists());
    root.write(QStringLiteral(".drafts/recordings/voice_1.m4a"), QByteArray("audio"));

    composer->setInputText(QStringLiteral("开头"));
    QFuture<QString> imported = recorder->onImportFile()(folder + QStringLiteral("/voice_1.m4a"));
    settleComposer();
    const QString storedName = imported.result();
    EXPECT_TRUE(storedName.endsWith(QStringLiteral(".m4a")));
    EXPECT_EQ(composer->pendingAttachments(), QStringList{storedName});
    EXPECT_EQ(composer->pendingAttachmentDates().value(storedName), clock.now());
    // The user never named this file, so no original name is kept for it.
    EXPECT_TRUE(composer->pendingOriginalNames().isEmpty());
    ASSERT_TRUE(draftOnDisk());
    EXPECT_EQ(draftOnDisk()->pendingAttachments, QStringList{storedName});

    AudioTranscript transcript;
    transcript.text = QStringLiteral("说的话");
    // An old error is put in first, so that the check below shows the transcript clearing it.
    composer->setAiError(QStringLiteral("旧错误"));
    recorder->transcriptReady(storedName, transcript, QStringLiteral("说的话"));
    // The transcript goes after the typed text, with a blank line between, and adds no second
    // attachment.
    EXPECT_EQ(composer->inputText(), QStringLiteral("开头\n\n说的话"));
    EXPECT_EQ(composer->pendingAudioTranscripts().value(storedName).text, QStringLiteral("说的话"));
    EXPECT_EQ(composer->pendingAttachments(), QStringList{storedName});
    EXPECT_FALSE(composer->aiError());

    recorder->reportError(QStringLiteral("录音已保存，转文字失败：超时"));
    EXPECT_EQ(composer->aiError(), QStringLiteral("录音已保存，转文字失败：超时"));
}

// A sent file leaves the draft with its send: the next draft, and those later starts save,
// name no day for it, while a file still pending keeps its own.
TEST_F(ComposerRecordingTest, ASentRecordingLeavesTheDraftsDaysWithItsSend)
{
    const QString folder = recorder->onRecordingsDir()();
    root.write(QStringLiteral(".drafts/recordings/voice_1.m4a"), QByteArray("audio"));
    composer->setInputText(QStringLiteral("说的话"));
    const QFuture<QString> imported = recorder->onImportFile()(folder + QStringLiteral("/voice_1.m4a"));
    settleComposer();
    const QString sent = imported.result();
    composer->submitMemo();
    settleComposer();
    ASSERT_EQ(dayStore.listMemos(today).size(), 1);
    EXPECT_EQ(dayStore.listMemos(today).first().attachments(), QStringList{sent});

    const QString pending = attachment(today, QStringLiteral("next.png"));
    composer->adoptAttachment({pending, QStringLiteral("下一张.png")});
    type(QStringLiteral("下一条"));
    // Every pass saves, starts anew and restores, so a day wrongly kept for the sent file would
    // show up in this draft or in one saved from it.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        composer->writeQuickInputDraftToDisk(); // the quit
        const std::optional<DraftStore::QuickInputDraft> draft = draftOnDisk();
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->pendingAttachmentDates.keys(), QStringList{pending});
        // The old composer goes before the new one is built; seams() then points `recorder` at the
        // new one's recorder.
        composer.reset();
        composer = makeComposer(seams()); // the next start
        composer->restoreQuickInputDraftIfNeeded();
        settleComposer();
        ASSERT_EQ(composer->inputText(), QStringLiteral("下一条"));
    }
}

TEST_F(ComposerRecordingTest, AFailedImportChangesNothing)
{
    const QFuture<QString> imported = recorder->onImportFile()(paths.rootPath() + QStringLiteral("/missing.m4a"));
    settleComposer();
    // The failure travels in the future and is thrown again by result().
    EXPECT_THROW(imported.result(), std::exception);
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
}

TEST_F(ComposerRecordingTest, WhileTheWriteQueueIsHeldTheComposerSavesAndStartsImportsWithoutWaiting)
{
    // A backup's snapshot or an import holds the root's write queue.
    std::promise<void> entered;
    std::promise<void> release;
    // Enters the write queue on its own thread and stays there until `release` is set. Up to the
    // join only EXPECT is used: an ASSERT would return past a running thread, whose destructor
    // then ends the process.
    std::thread holder([&] {
        writes().write([&] {
            entered.set_value();
            release.get_future().wait();
        });
    });
    // Without this wait the calls below could run before the queue is held, and pass for the wrong
    // reason.
    entered.get_future().wait();

    // Each of these would wait for the holder on the main thread if it entered the queue.
    const QString folder = recorder->onRecordingsDir()();
    root.write(QStringLiteral(".drafts/recordings/voice_1.m4a"), QByteArray("audio"));
    composer->setInputText(QStringLiteral("写到一半"));
    composer->viewHidden();
    // Read without flushDrafts(), so the draft must be on disk by the time viewHidden() returns.
    EXPECT_EQ(model->draftStore().loadQuickInputDraft()->text, QStringLiteral("写到一半"));
    QFuture<QString> imported = recorder->onImportFile()(folder + QStringLiteral("/voice_1.m4a"));
    EXPECT_EQ(background->pending(), 1) << "the copy waits on a background thread";
    EXPECT_FALSE(imported.isFinished());
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());

    // Released before the join, which would otherwise wait forever, and before settling, as the
    // copy needs the queue.
    release.set_value();
    holder.join();
    settleComposer();
    ASSERT_TRUE(imported.isFinished());
    EXPECT_EQ(composer->pendingAttachments(), QStringList{imported.result()});
}

TEST_F(ComposerRecordingTest, TheEditorGetsTheFocusBack100MillisecondsAfterARecordingStartsOrEnds)
{
    QSignalSpy focus(composer.get(), &ComposerModel::focusRequested);
    recorder->setRecording(true);
    // One millisecond short of the delay nothing may be asked for; the next one brings exactly one
    // request.
    timers.advance(99ms);
    EXPECT_EQ(focus.count(), 0);
    timers.advance(1ms);
    EXPECT_EQ(focus.count(), 1);
    recorder->setRecording(false);
    timers.advance(100ms);
    EXPECT_EQ(focus.count(), 2);
}

TEST_F(ComposerRecordingTest, WithoutARegisteredRecorderTheComposerStillSends)
{
    ComposerSeams none = seams();
    // An empty factory stands for no recorder: the controller is null, and text alone can still be
    // sent.
    none.recordingController = {};
    auto plain = makeComposer(none);
    EXPECT_EQ(plain->recordingController(), nullptr);
    plain->setInputText(QStringLiteral("纯文字"));
    EXPECT_TRUE(plain->canSubmit());
}

} // namespace
