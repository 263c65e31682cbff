/*
 * Exercises the audio side of a memo card without widgets: naming rows, retranscribing, removing,
 * copying a transcript and reading a memo aloud. The fixture hands one set of inputs to a model,
 * and the objects under test share that model and one player. What they do comes back through the
 * callbacks, which record saves, errors and updates, and through the files in a temporary data
 * root. Speech and playback are fakes whose answers a test gives by hand, so it can look at the
 * state while a request is still open. After an answer, settle() has to run before saves and files
 * are checked.
 */
#include "Core/Concurrency/Background.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DiskPaths.h"
#include "Editor/Card/MemoCardAudioActions.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/MemoCardReadAloud.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "FakeSpeechServices.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/LogCapture.h"
#include "support/ManualScheduler.h"
#include "support/QueueHold.h"
#include "support/RecordingClipboardWriter.h"
#include "support/SharedMediaRoot.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Decodes the literals as UTF-8, which the Chinese texts in the expectations depend on.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The whole text becomes one segment that starts at 0 and lasts 1, so the text and its segments
// agree.
AudioTranscript transcriptOf(const QString &text)
{
    AudioTranscript transcript;
    transcript.text = text;
    transcript.segments = {AudioTranscriptSegment(text, 0, 1)};
    return transcript;
}

// Holds one memo with a single recording, A1B2C3D4.m4a, that exists on disk in the folder of the
// memo's day. A test that changes the inputs passes them to the model again, through setMemo(),
// useSpeechKey() or setInputs(); saveFailure takes effect by itself, because the save callback
// reads it on each call.
class MemoCardAudioTest : public ::testing::Test {
protected:
    MemoCardAudioTest()
    {
        inputs.date = day;
        inputs.attachmentManager = &attachments;
        inputs.memo = StorageTestKit::memo(1, u("今天的会"), {QStringLiteral("A1B2C3D4.m4a")});
        inputs.callbacks.onUpdate = [this](const Memo &) { ++updates; };
        inputs.callbacks.onError = [this](const QString &message) { errors.append(message); };
        // Records the save before deciding its outcome, so a refused save is counted in saves too.
        // The future it returns is already finished, either empty or holding a ZaveloError with
        // the text of saveFailure.
        inputs.callbacks.onSave = [this](const Memo &memo, const Memo &baseline) -> QFuture<void> {
            saves.append({memo, baseline});
            QPromise<void> promise;
            promise.start();
            if (!saveFailure.isEmpty())
                promise.setException(std::make_exception_ptr(ZaveloError(saveFailure)));
            promise.finish();
            return promise.future();
        };
        // The folder name is the date in day; under another name the recording would count as
        // missing.
        root.write(QStringLiteral("2026-05-26/A1B2C3D4.m4a"), QByteArray("audio"));
        model.setInputs(inputs);
        // Playback errors join the same list as the card's, so a test that expects no errors also
        // covers the player.
        player.onError = [this](const QString &message) { errors.append(message); };
    }

    // Runs every continuation and background job the actions started.
    void settle()
    {
        // One pass is not enough: a finished job may post its result to this thread, and handling
        // that may start the next job. Four rounds are the limit, so a longer chain of steps would
        // be left unfinished when the checks run.
        for (int round = 0; round < 4; ++round) {
            Background::waitForDone();
            QCoreApplication::sendPostedEvents();
        }
    }

    // A speech key set, so that reading aloud asks the synthesis.
    void useSpeechKey()
    {
        TTSConfig config;
        config.apiKey = QStringLiteral("key");
        inputs.ttsConfig = config;
        model.setInputs(inputs);
    }

    void setMemo(const Memo &memo)
    {
        inputs.memo = memo;
        model.setInputs(inputs);
    }

    // One call of onSave: the memo to be stored and the memo the change was made from.
    struct Save {
        Memo memo;
        Memo baseline;
    };

    const QDate day{2026, 5, 26};
    // The order of the members matters, since they are built from top to bottom and destroyed in
    // reverse: attachments needs the root's path, model and player need the clock, and actions and
    // readAloud refer to both model and player.
    TempRoot root;
    AttachmentManager attachments{DiskPaths(root.path())};
    ManualScheduler clock;
    FakeAudioPlaybackEngine engine;
    MemoCardModel model{clock.scheduler()};
    AudioPlayerViewModel player{clock.scheduler(), &engine};
    MemoCardAudioActions actions{model, player};
    MemoCardReadAloud readAloud{model, player};
    MemoCardInputs inputs;
    QList<Save> saves;
    // Empty means that saves succeed; any other text becomes the message of the failure.
    QString saveFailure;
    // Stays 0 in the tests that check it: transcripts and speech go through onSave, not through
    // onUpdate.
    int updates = 0;
    QStringList errors;
};

} // namespace

// Walks down the order of precedence, taking away the better name from case to case. An original
// name loses its extension, so meeting.m4a shows as "meeting", and a recording with nothing but a
// transcript gets a general word.
TEST_F(MemoCardAudioTest, RowsAreNamedByDescriptionOriginalNameTranscriptThenStoredName)
{
    const QString name = QStringLiteral("A1B2C3D4.m4a");
    // A null pointer leaves the entry out of the memo, while "" stores an empty description. The
    // second case needs that difference: an entry that is present but empty must not win over the
    // original name.
    const struct {
        const char *label;
        const char *description;
        const char *original;
        bool transcript;
        const char *shown;
    } cases[] = {
        {"description wins", "周会", "meeting.m4a", true, "周会"},
        {"empty description falls through", "", "meeting.m4a", true, "meeting"},
        {"transcribed recording", nullptr, nullptr, true, "录音"},
        {"stored name", nullptr, nullptr, false, "M4A 文件"},
    };
    // Each case starts from this untouched copy, so names set for one case do not leak into the
    // next.
    const Memo plain = inputs.memo;
    for (const auto &c : cases) {
        Memo memo = plain;
        if (c.description)
            memo.editAttachmentDescriptions()[name] = u(c.description);
        if (c.original)
            memo.editOriginalNames()[name] = u(c.original);
        if (c.transcript)
            memo.editAudioTranscripts()[name] = transcriptOf(u("你好"));
        setMemo(memo);
        EXPECT_EQ(actions.rowContent(name).displayName, u(c.shown)) << c.label;
    }
    // Path and size come from the stored name and the day, so it does not matter which case's memo
    // is still set here.
    EXPECT_EQ(actions.rowContent(name).filePath, attachments.filePath(name, day));
    EXPECT_TRUE(actions.rowContent(name).fileSizeLabel.has_value());
}

// The size beside a recording's name is asked of the root's gate: a pipe named like a
// recording gets none, and the gate reports it.
TEST_F(MemoCardAudioTest, ARecordingsSizeIsAskedOfTheRootsGate)
{
    const SharedMediaRoot shared(root.path());
    const QString name = QStringLiteral("PIPE0001.m4a");
    // The pipe can be made here because the constructor's recording already created the day's
    // folder. A pipe has a path like a regular file but no content length to show.
    ASSERT_EQ(::mkfifo(QFile::encodeName(attachments.filePath(name, day)).constData(), 0600), 0);
    const LogCapture log;
    EXPECT_FALSE(actions.rowContent(name).fileSizeLabel);
    // Exactly one critical line is expected: the refusal is reported, and asking for one row does
    // not report it twice.
    EXPECT_EQ(log.lines(QtCriticalMsg).size(), 1) << log.lines().join(u'\n').toStdString();
}

// A name that is not a plain file name yields an empty path and no size, the same content a row
// has for a file that is not there.
TEST_F(MemoCardAudioTest, AnUnsafeNameCountsAsAMissingFile)
{
    // This file really exists one level above the day's folder, where "../secret.m4a" leads. The
    // empty path therefore shows that the name was refused, not that the file was lacking.
    root.write(QStringLiteral("secret.m4a"), QByteArray("outside the day"));
    for (const QString &name : {u("../secret.m4a"), u("a/b.m4a"), u("..")}) {
        const AudioPlayerView::Content row = actions.rowContent(name);
        EXPECT_TRUE(row.filePath.isEmpty()) << name.toStdString();
        EXPECT_FALSE(row.fileSizeLabel) << name.toStdString();
    }
}

TEST_F(MemoCardAudioTest, TranscriptionIsOfferedOnlyWithATranscriber)
{
    EXPECT_FALSE(actions.offersTranscription());
    // Without a transcriber the call has to return before the file is marked, or the row would
    // stay busy with no answer to come.
    actions.retranscribe(QStringLiteral("A1B2C3D4.m4a"));
    EXPECT_FALSE(actions.isTranscribing(QStringLiteral("A1B2C3D4.m4a")));

    // The first flag provides a transcriber, the second a synthesiser.
    const FakeSpeechServices speech(true, false);
    EXPECT_TRUE(actions.offersTranscription());
}

// Follows one run from the click to the save, with an edit of the memo in between. The save
// carries the memo from the start of the run both as its baseline and as the base of the new memo,
// which leaves it to the save to notice that the memo has changed since.
TEST_F(MemoCardAudioTest, RetranscriptionRunsOncePerFileAndSavesAgainstTheMemoItStartedFrom)
{
    FakeSpeechServices speech;
    const QString name = QStringLiteral("A1B2C3D4.m4a");
    const Memo atStart = inputs.memo;
    actions.retranscribe(name);
    // The file is still marked from the first call, so this one must not send a second request.
    actions.retranscribe(name);
    ASSERT_EQ(speech.transcriptions.size(), 1u) << "a second click does nothing";
    EXPECT_EQ(speech.transcriptions[0].filePath, attachments.filePath(name, day));
    EXPECT_TRUE(actions.rowContent(name).isTranscribing);

    // The card now shows another body while the request is open; the run must not pick it up.
    Memo editedMeanwhile = atStart;
    editedMeanwhile.body = u("改过的正文");
    setMemo(editedMeanwhile);
    // The last two numbers are the segments that failed and the segments in total: 2 of 5 failed,
    // so the message below reports 5 - 2 = 3 of 5 as done. The transcript is saved in spite of the
    // gap, and the hint to try again arrives through onError.
    FakeSpeechServices::succeed(speech.transcriptions[0], {u("你好"), transcriptOf(u("你好")), 2, 5});
    settle();

    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].baseline, atStart);
    EXPECT_EQ(saves[0].memo.body, atStart.body) << "the run works on the memo as it started";
    EXPECT_EQ(saves[0].memo.audioTranscripts().value(name), transcriptOf(u("你好")));
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(errors, QStringList{u("已完成 3/5 段转写，可再次点击重试未完成部分")});
    EXPECT_FALSE(actions.isTranscribing(name));
}

// Either step can fail, and both failures end in the same wording around the cause. The second
// case runs on the same file as the first, so its request also proves that the first failure
// released the file.
TEST_F(MemoCardAudioTest, AFailedTranscriptionOrSaveIsReportedAndReleasesTheFile)
{
    FakeSpeechServices speech;
    const QString name = QStringLiteral("A1B2C3D4.m4a");
    const struct {
        const char *label;
        const char *transcriptionError; // null: the transcription succeeds
        const char *saveError;
        const char *shown;
    } cases[] = {
        {"transcription", "语音识别失败: 无声", "", "转写失败：语音识别失败: 无声（录音未受影响）"},
        {"save conflict", nullptr, "笔记已在别处修改", "转写失败：笔记已在别处修改（录音未受影响）"},
    };
    for (const auto &c : cases) {
        // Both lists are emptied so that the request of each case is at index 0 and its message is
        // the sole one.
        errors.clear();
        speech.transcriptions.clear();
        // The first case passes "" and so leaves saving intact; its failure comes from the
        // transcription alone.
        saveFailure = u(c.saveError);
        actions.retranscribe(name);
        ASSERT_EQ(speech.transcriptions.size(), 1u) << c.label;
        if (c.transcriptionError)
            FakeSpeechServices::fail(speech.transcriptions[0], u(c.transcriptionError));
        else
            FakeSpeechServices::succeed(speech.transcriptions[0], {u("你好"), transcriptOf(u("你好")), 0, 1});
        settle();
        EXPECT_EQ(errors, QStringList{u(c.shown)}) << c.label;
        EXPECT_FALSE(actions.isTranscribing(name)) << c.label;
    }
    EXPECT_EQ(updates, 0);
}

// The upload question closed with "not now" calls the transcription off: nothing is saved
// or shown, and the file can be transcribed again.
TEST_F(MemoCardAudioTest, ATranscriptionCalledOffShowsNothingAndReleasesTheFile)
{
    FakeSpeechServices speech;
    const QString name = QStringLiteral("A1B2C3D4.m4a");
    actions.retranscribe(name);
    ASSERT_EQ(speech.transcriptions.size(), 1u);
    // A cancellation travels as an exception like a failure does, but its type sets it apart: it
    // must end the run without a message. finish() is still needed to complete the future.
    speech.transcriptions[0].promise->setException(std::make_exception_ptr(CancellationError()));
    speech.transcriptions[0].promise->finish();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_FALSE(actions.isTranscribing(name));
}

// 删除这段语音 on the row being transcribed: the transcription stops, and its answer, should
// it come all the same, is neither saved nor told. Saved against the memo it started from,
// it would only fail against the memo without the recording, as a conflict it is not.
TEST_F(MemoCardAudioTest, RemovingARecordingWhileItIsTranscribedDropsItsTranscriptWithoutAWord)
{
    FakeSpeechServices speech;
    const QString name = QStringLiteral("A1B2C3D4.m4a");
    // Saves as the store does: against the memo on disk, which each save replaces.
    Memo onDisk = inputs.memo;
    // Accepts a save when its baseline equals what is stored. The removal passes and replaces
    // onDisk with a memo that lacks the recording; a transcript saved afterwards would still bring
    // the full memo as its baseline and be refused. onDisk is a local held by reference, so saves
    // have to be through before the test returns.
    inputs.callbacks.onSave = [this, &onDisk](const Memo &memo, const Memo &baseline) -> QFuture<void> {
        saves.append({memo, baseline});
        if (baseline != onDisk)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(ZaveloError(u("笔记已在其他位置修改"))));
        onDisk = memo;
        return QtFuture::makeReadyFuture();
    };
    model.setInputs(inputs);
    actions.retranscribe(name);
    ASSERT_EQ(speech.transcriptions.size(), 1u);

    actions.removeAudio(name);
    // Checked before settle(): the transcriber is let go and the mark is cleared within
    // removeAudio() itself, not once the removal has been saved.
    EXPECT_TRUE(*speech.transcriptions[0].transcriberGone) << "the transcription stops";
    EXPECT_FALSE(actions.isTranscribing(name));
    settle();
    // The fake can still answer after its transcriber is gone, which plays the answer that was
    // already on its way.
    FakeSpeechServices::succeed(speech.transcriptions[0], {u("你好"), transcriptOf(u("你好")), 0, 1});
    settle();

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(saves.size(), 1) << "the removal alone is saved";
    EXPECT_FALSE(onDisk.attachments().contains(name));
    EXPECT_FALSE(onDisk.audioTranscripts().contains(name));
    EXPECT_FALSE(actions.isTranscribing(name));
}

// Checks the order of a removal: playback stops, the memo is saved without the recording, and the
// file leaves the day's folder after that. The recording's transcript and description go with it,
// while the entries of B.png stay.
TEST_F(MemoCardAudioTest, RemovalStopsThePlayingFileSavesThenTrashesOnlyAnUnlistedFile)
{
    const QString name = QStringLiteral("A1B2C3D4.m4a");
    Memo memo = inputs.memo;
    // The recording is listed twice on purpose; the save must drop both entries and keep B.png.
    memo.setAttachments({name, QStringLiteral("B.png"), name});
    memo.editAudioTranscripts()[name] = transcriptOf(u("你好"));
    memo.editAttachmentDescriptions()[name] = u("周会");
    memo.editAttachmentDescriptions()[QStringLiteral("B.png")] = u("图");
    setMemo(memo);
    player.play(attachments.filePath(name, day), name);
    engine.finishLoading();
    ASSERT_TRUE(player.isPlaying());

    // The saved day no longer lists the file once the save is through.
    Memo saved = memo;
    saved.setAttachments({QStringLiteral("B.png")});
    StorageTestKit::put(root, day, saved);
    actions.removeAudio(name);
    // No settle() has run yet, so the player must have been stopped within the call.
    EXPECT_FALSE(player.activeFilename()) << "playback stops before the memo changes";
    settle();

    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].memo.attachments(), QStringList{QStringLiteral("B.png")});
    EXPECT_FALSE(saves[0].memo.audioTranscripts().contains(name));
    EXPECT_EQ(saves[0].memo.attachmentDescriptions().keys(), QStringList{QStringLiteral("B.png")});
    EXPECT_EQ(saves[0].baseline, memo);
    EXPECT_FALSE(root.exists(QStringLiteral("2026-05-26/") + name));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The file may go only after the memo has let go of it. Since the save fails, the memo still lists
// the recording, and the file has to remain where it is.
TEST_F(MemoCardAudioTest, AFailedRemovalSaveKeepsTheFile)
{
    saveFailure = u("磁盘已满");
    actions.removeAudio(QStringLiteral("A1B2C3D4.m4a"));
    settle();
    EXPECT_EQ(errors, QStringList{u("移除附件失败：磁盘已满")});
    EXPECT_TRUE(root.exists(QStringLiteral("2026-05-26/A1B2C3D4.m4a")));
}

TEST_F(MemoCardAudioTest, CopyingPutsTheTranscriptTextOnTheClipboardOnlyWhenThereIsOne)
{
    RecordingClipboardWriter clipboard;
    // setShared() hands back the writer that was in place; it is put back at the end because the
    // recording writer is a local of this test.
    ClipboardWriter *previous = ClipboardWriter::setShared(&clipboard);
    int copies = 0;
    QObject::connect(&actions, &MemoCardAudioActions::copied, &actions, [&copies] { ++copies; });
    const QString name = QStringLiteral("A1B2C3D4.m4a");

    // Tries the two ways of having no text: first no transcript entry at all, then an entry whose
    // text is empty. Neither may touch the clipboard, or what the user copied before would be
    // lost.
    actions.copyTranscript(name);
    Memo memo = inputs.memo;
    memo.editAudioTranscripts()[name] = AudioTranscript{};
    setMemo(memo);
    actions.copyTranscript(name);
    EXPECT_EQ(clipboard.attempts, 0);

    memo.editAudioTranscripts()[name].text = u("第一行\n第二行");
    setMemo(memo);
    actions.copyTranscript(name);
    ASSERT_NE(clipboard.current(), nullptr);
    EXPECT_EQ(clipboard.current()->plain, u("第一行\n第二行"));
    // The signal came once for three calls, so it tells of a real copy and not of a click.
    EXPECT_EQ(copies, 1);
    ClipboardWriter::setShared(previous);
}

// Both conditions are needed, and each is tried without the other. The settings here have no key
// and the button is offered all the same; starting without a key is a separate check in ReadAloud
// itself.
TEST_F(MemoCardAudioTest, ReadAloudIsOfferedOnlyWithSettingsAndASynthesiser)
{
    // Sets the inputs again on each call and then searches a fresh list of toolbar items, so a
    // change to inputs.ttsConfig made just before is seen.
    const auto offersReadAloud = [this] {
        model.setInputs(inputs);
        for (const MemoCardToolbarItem &item : model.toolbarItems())
            if (item.action == MemoCardAction::readAloud)
                return true;
        return false;
    };
    inputs.ttsConfig = TTSConfig();
    EXPECT_FALSE(offersReadAloud()) << "settings without a synthesiser";
    const FakeSpeechServices speech(false, true);
    EXPECT_TRUE(offersReadAloud());
    inputs.ttsConfig.reset();
    EXPECT_FALSE(offersReadAloud()) << "a synthesiser without settings";
}

// Follows a read-aloud to its end: the synthesised file is imported into the day's folder, the
// memo is saved with the file attached and described, and playback starts without another click.
TEST_F(MemoCardAudioTest, ReadAloudStoresTheSpeechLabelledWithTheVoiceAndPlaysItAtOnce)
{
    FakeSpeechServices speech;
    TTSConfig config;
    config.apiKey = QStringLiteral("key");
    // The description uses the voice's label without its bracketed part: "少年（男）" gives "少年：朗读笔记".
    config.voiceType = TTSConfig::availableVoices().at(1).id; // "少年（男）"
    inputs.ttsConfig = config;
    inputs.memo.body = MemoTextUtilities::appendOriginal(u("旧的"), u("今天的会"));
    model.setInputs(inputs);
    const Memo atStart = inputs.memo;

    readAloud.start();
    // The first synthesis is unanswered, so this call must not start another.
    readAloud.start();
    ASSERT_EQ(speech.syntheses.size(), 1u) << "one read-aloud at a time";
    EXPECT_TRUE(model.isTTSSynthesizing());
    EXPECT_EQ(speech.syntheses[0].config, config);

    // Stands for the place where the synthesis leaves its result, outside the data root. The
    // import has to take the file away from here, not leave a copy behind.
    TempRoot temporary;
    temporary.write(QStringLiteral("tts_1234abcd.mp3"), QByteArray("mp3 bytes"));
    FakeSpeechServices::succeed(speech.syntheses[0], temporary.filePath(QStringLiteral("tts_1234abcd.mp3")));
    settle();

    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].baseline, atStart);
    const QStringList &listed = saves[0].memo.attachments();
    ASSERT_EQ(listed.size(), 2);
    // The stored name is not known in advance, so it is read from the save; the speech is added
    // after the recording that was already listed.
    const QString stored = listed.last();
    EXPECT_EQ(saves[0].memo.attachmentDescriptions().value(stored), u("少年：朗读笔记"));
    EXPECT_TRUE(root.exists(QStringLiteral("2026-05-26/") + stored));
    EXPECT_FALSE(temporary.exists(QStringLiteral("tts_1234abcd.mp3")));
    EXPECT_FALSE(model.isTTSSynthesizing());
    EXPECT_EQ(updates, 0);

    // The player has already been asked to play; the fake engine waits for this call before it
    // reports the file as loaded.
    engine.finishLoading();
    EXPECT_EQ(player.activeFilename(), stored);
    EXPECT_TRUE(player.isPlaying());
}

// A backup or a trash being emptied holds the data root's write queue: the speech's import
// waits for it off the main thread, and the card keeps showing the synthesis meanwhile.
TEST_F(MemoCardAudioTest, TheSpeechIsImportedWithoutHoldingTheWindowBehindTheWriteQueue)
{
    FakeSpeechServices speech;
    useSpeechKey();
    readAloud.start();
    TempRoot temporary;
    temporary.write(QStringLiteral("tts.mp3"), QByteArray("mp3 bytes"));
    {
        // Occupies the write queue of the same root through a background job, so that this thread
        // stays free to receive the answer while the queue is blocked.
        QueueHold rootQueue([this](std::function<void()> job) {
            Background::run([this, job] { DataWriteCoordinator::shared(root.path()).write(job); });
        });
        FakeSpeechServices::succeed(speech.syntheses[0], temporary.filePath(QStringLiteral("tts.mp3")));
        // settle() would not do here: it waits for the background jobs, and the one holding the
        // queue does not end before release().
        QCoreApplication::sendPostedEvents(); // the synthesis's answer arrives
        EXPECT_TRUE(saves.isEmpty());
        EXPECT_TRUE(model.isTTSSynthesizing());
        // A false result is taken to mean that this thread got stuck behind the queue and the hold
        // did not last until this call.
        EXPECT_TRUE(rootQueue.release()) << "the main thread waited for the write queue";
    }
    // The queue is free again, so the import and the save that follows it can now finish.
    settle();
    ASSERT_EQ(saves.size(), 1);
    EXPECT_FALSE(model.isTTSSynthesizing());
    EXPECT_FALSE(temporary.exists(QStringLiteral("tts.mp3")));
}

// Fails first in the synthesis, before there is a file, and then in the save, when the speech is
// already in the day's folder. The second failure must also clear away the file, which no memo
// lists.
TEST_F(MemoCardAudioTest, AFailedReadAloudReportsAndAFailedSaveTrashesTheImportedFile)
{
    FakeSpeechServices speech;
    useSpeechKey();

    readAloud.start();
    FakeSpeechServices::fail(speech.syntheses[0], u("网络错误"));
    settle();
    EXPECT_EQ(errors, QStringList{u("语音合成失败：网络错误")});
    EXPECT_FALSE(model.isTTSSynthesizing());

    errors.clear();
    saveFailure = u("笔记已在别处修改");
    // Puts the memo without the speech on disk, so the stored day does not list the imported file.
    StorageTestKit::put(root, day, inputs.memo);
    TempRoot temporary;
    temporary.write(QStringLiteral("tts.mp3"), QByteArray("mp3 bytes"));
    readAloud.start();
    // The fake keeps the first request, so the second is at index 1. That it exists shows that the
    // failure before it ended the synthesis state.
    ASSERT_EQ(speech.syntheses.size(), 2u);
    FakeSpeechServices::succeed(speech.syntheses[1], temporary.filePath(QStringLiteral("tts.mp3")));
    settle();
    EXPECT_EQ(errors, QStringList{u("语音合成失败：笔记已在别处修改")});
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("2026-05-26"))).entryList({QStringLiteral("*.mp3")}), QStringList());
    bool trashed = false;
    // The import chose the file's name, so the search goes by trash folder and extension.
    for (const QString &file : root.files())
        trashed |= file.startsWith(QStringLiteral(".trash/_attachments/")) && file.endsWith(QStringLiteral(".mp3"));
    EXPECT_TRUE(trashed);
    // Playback must wait for the save; otherwise a file on its way to the trash would be playing.
    EXPECT_FALSE(player.activeFilename());
    EXPECT_EQ(updates, 0);
}

// Two reasons to do nothing, both without a message: settings that lack a key, and a memo that has
// no text of its own to speak.
TEST_F(MemoCardAudioTest, ReadAloudDoesNothingWithoutAKeyOrWithOnlyTheKeptComment)
{
    FakeSpeechServices speech;
    inputs.ttsConfig = TTSConfig(); // no key
    model.setInputs(inputs);
    readAloud.start();
    TTSConfig config;
    config.apiKey = QStringLiteral("key");
    inputs.ttsConfig = config;
    // With an empty second part the body is not empty as a string, so a plain check for an empty
    // body would let it through to the synthesis.
    inputs.memo.body = MemoTextUtilities::appendOriginal(u("旧的"), QString());
    model.setInputs(inputs);
    readAloud.start();
    EXPECT_TRUE(speech.syntheses.empty());
    EXPECT_TRUE(errors.isEmpty());
}
