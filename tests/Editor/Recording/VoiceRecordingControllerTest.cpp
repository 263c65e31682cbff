/*
 * Drives a recording controller from the press of the microphone button to the end of the
 * transcription and checks three things: the calls the recorder got, the owner's callbacks as
 * logged in `events`, and the files left in the folder. With the manual clock and the inline
 * executor the steps run on the calling thread, and a transcription stays open until the test
 * answers it, so a test can look at the state in between. One test uses the background executor to
 * check an order across threads. Table tests call SetUp() for each case, which replaces the
 * controller and recorder and clears scripted failures; a case is therefore arranged after that
 * call.
 */
#include "Core/Concurrency/Background.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/ScratchClaim.h"
#include "Voice/RecorderError.h"
#include "VoiceRecordingControllerFixture.h"
#include "support/QueueHold.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>

namespace {

using VoiceRecordingControllerTest = VoiceRecordingControllerFixture;

// Minutes are neither padded nor carried into hours: 3725 seconds are 62 full minutes (3720) and 5
// seconds, shown as "62:05".
TEST(VoiceRecordingTimeTest, FormatsWholeMinutesAndTwoDigitSeconds)
{
    const std::vector<std::pair<int, QString>> cases = {
        {0, "0:00"}, {9, "0:09"}, {75, "1:15"}, {600, "10:00"}, {3599, "59:59"}, {3600, "60:00"}, {3725, "62:05"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(RecordingController::formatRecordingTime(seconds), text) << seconds;
}

TEST_F(VoiceRecordingControllerTest, StartRecordsIntoTheOwnersFolderAndSavesTheDraftNamingIt)
{
    controller->openRecordingPopover();
    EXPECT_TRUE(controller->isRecording());
    EXPECT_FALSE(controller->isRecordingPaused());
    EXPECT_EQ(recorder->lastFolder, root.filePath("drafts/recordings"));
    ASSERT_TRUE(controller->activeDraftRecordingPath());
    EXPECT_TRUE(QFile::exists(*controller->activeDraftRecordingPath()));
    // The owner's save callback reads the active path while it runs. The name in the log, instead
    // of "-", shows that the path is set before the owner is asked to save.
    EXPECT_EQ(events, QStringList{"saved voice_1.mkv"});
}

TEST_F(VoiceRecordingControllerTest, TheMicrophoneButtonDoesNothingWhileRecordingOrTranscribing)
{
    startRunning();
    controller->openRecordingPopover();
    finishTwice();
    ASSERT_TRUE(controller->isTranscribing());
    // The transcription has not been answered yet, so this press meets a controller that no longer
    // records but is still busy. The single "start" in the calls covers both ignored presses.
    controller->openRecordingPopover();
    EXPECT_EQ(recorder->calls, QStringList({"start", "pause", "stop"}));
}

TEST_F(VoiceRecordingControllerTest, FinishPausesARunningRecordingAndStopsAPausedOne)
{
    // A finish request without a recording is silent, unlike a pause, which reports an error when
    // idle.
    controller->finishRecordingRequest();
    EXPECT_EQ(recorder->calls, QStringList{}) << "idle: nothing happens";
    EXPECT_EQ(events, QStringList{});

    startRunning();
    // The first request just pauses, leaving the user the choice to go on; the second one ends the
    // recording. finishTwice() relies on this.
    controller->finishRecordingRequest();
    EXPECT_TRUE(controller->isRecording());
    EXPECT_TRUE(controller->isRecordingPaused());
    EXPECT_FALSE(controller->isTranscribing());

    controller->finishRecordingRequest();
    EXPECT_FALSE(controller->isRecording());
    EXPECT_FALSE(controller->isRecordingPaused());
    EXPECT_TRUE(controller->isTranscribing());
    EXPECT_EQ(recorder->calls, QStringList({"start", "pause", "stop"}));
}

TEST_F(VoiceRecordingControllerTest, PausingWhileIdleReportsNotRecording)
{
    controller->pauseRecording();
    EXPECT_EQ(events, QStringList{"error 未在录音"});
    EXPECT_FALSE(controller->isRecordingPaused());
}

TEST_F(VoiceRecordingControllerTest, SecondsCountWholeTicksAndGoOnFromThePauseAfterResume)
{
    startRunning();
    // Two whole ticks fit into 2.5 seconds. The pause drops the remaining half second, so the next
    // second needs a full 1000 ms after the resume: 600 ms are not enough, 400 more are.
    clock.advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(controller->recordingSeconds(), 2);
    controller->pauseRecording(); // as data maintenance does
    tick(10);
    EXPECT_EQ(controller->recordingSeconds(), 2) << "a paused recording does not count";
    controller->toggleRecordingPause();
    EXPECT_FALSE(controller->isRecordingPaused());
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(controller->recordingSeconds(), 2) << "the half second before the pause is not counted";
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(controller->recordingSeconds(), 3);
    clock.advance(std::chrono::milliseconds(500));
    // This resume falls in the middle of a second. Were the timer started anew here, the 500 ms
    // that follow would not complete the fourth second.
    controller->resumeRecording();
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(controller->recordingSeconds(), 4) << "resuming a running recording leaves its timer alone";
    // The needless resume did not reach the recorder either; the one call is from the toggle after
    // the pause.
    EXPECT_EQ(recorder->calls.count("resume"), 1);
    finishTwice();
    tick(5);
    EXPECT_EQ(controller->recordingSeconds(), 4) << "kept after the stop";
    // A tick still scheduled after the stop would go on counting for a recording that has ended.
    EXPECT_EQ(clock.pendingCount(), 0);
}

// Timers on a busy machine wake late; the clock still shows the time the file holds.
TEST_F(VoiceRecordingControllerTest, LateTimersNeitherSlowNorStopTheCount)
{
    timerLateness = std::chrono::milliseconds(300);
    startRunning();
    // Counting one second per wake-up would fall far behind: with wake-ups 1.3 seconds apart,
    // 172.3 seconds hold 132 of them. The expected 172 can only come from reading the clock.
    clock.advance(std::chrono::milliseconds(172300));
    EXPECT_EQ(controller->recordingSeconds(), 172);
    clock.advance(std::chrono::milliseconds(500)); // 172.8 s, no tick since the last
    controller->pauseRecording();
    EXPECT_EQ(controller->recordingSeconds(), 172) << "the fraction before the pause is not counted";
    controller->toggleRecordingPause();
    clock.advance(std::chrono::milliseconds(1200)); // the tick of 1.0 s wakes at 1.3 s
    EXPECT_EQ(controller->recordingSeconds(), 172);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(controller->recordingSeconds(), 173);
    clock.advance(std::chrono::milliseconds(800)); // 2.1 s into the stretch, its tick still asleep
    // Before the pause 172 whole seconds were counted, and the stretch since the resume has run
    // 2.1 seconds, so the total is 172 + 2 = 174, although the last tick showed 173.
    finishTwice();
    EXPECT_EQ(controller->recordingSeconds(), 174) << "the stop counts what the clock shows";
}

TEST_F(VoiceRecordingControllerTest, StopImportsTranscribesAndHandsTheTrimmedTextBack)
{
    std::optional<QString> statusWhileSaved;
    // Replaces the fixture's import callback to catch the status line at the moment of the import,
    // which is over by the time finishTwice() returns. It logs the same entry, so the order of
    // events can still be checked.
    controller->setOnImportFile([this, &statusWhileSaved](const QString &path) {
        statusWhileSaved = controller->transcriptionStatus();
        events << QStringLiteral("import ") + QFileInfo(path).fileName();
        return QtFuture::makeReadyFuture(QStringLiteral("stored_") + QFileInfo(path).fileName());
    });
    startRunning();
    finishTwice();
    EXPECT_EQ(statusWhileSaved, QStringLiteral("正在保存录音..."));
    EXPECT_EQ(controller->transcriptionStatus(), QStringLiteral("正在转文字..."))
        << "the copy is held: the status tells of the transcription before its first report";
    // The import succeeded, so the draft lets go of the recording before the transcription has
    // ended. From here until the end of the run the claim checked below stands in for the draft's
    // name.
    EXPECT_EQ(controller->activeDraftRecordingPath(), std::nullopt);
    ASSERT_EQ(transcriptions.runs.size(), 1u);
    const QString m4a = transcriptions.last().filePath;
    EXPECT_EQ(QFileInfo(m4a).fileName(), "voice_1.m4a");
    EXPECT_TRUE(QFile::exists(m4a)) << "the stopped recording is kept for transcription";
    EXPECT_TRUE(ScratchClaim::isClaimed(QStringLiteral("voice_1.mkv"))) << "no draft names it now: it is claimed";

    // The first two numbers, pieces done and pieces in all, make up the "0/3" of the status line.
    transcriptions.last().progress(TranscriptionProgress{0, 3, 0, 55});
    EXPECT_EQ(controller->transcriptionStatus(), QStringLiteral("正在转文字 0/3"));
    transcriptions.succeed(QStringLiteral("  hello world\n"));

    // The order matters: the copy exists before the draft stops naming the recording, and the
    // files are removed last, once the transcript has been handed over.
    EXPECT_EQ(events, QStringList({"import voice_1.m4a", "saved -", "ready stored_voice_1.m4a [hello world] segments 1",
                                   "discard voice_1.mkv"}));
    EXPECT_TRUE(QDir(root.filePath("drafts/recordings")).isEmpty()) << "the copy in the day is the recording now";
    EXPECT_FALSE(controller->isTranscribing());
    EXPECT_EQ(controller->transcriptionStatus(), std::nullopt);
    EXPECT_FALSE(transcriptions.last().transcriberAlive) << "each run's transcriber is dropped at its end";
    EXPECT_FALSE(ScratchClaim::isClaimed(QStringLiteral("voice_1.mkv")));
}

TEST_F(VoiceRecordingControllerTest, TranscriptionOutcomesReachTheOwner)
{
    struct Case {
        const char *name;
        std::function<void(FakeTranscriptions &)> finish;
        // Holds just what differs between the cases. The import and the save before it, and the
        // discard after it, are the same for each outcome and are added in the check.
        QStringList afterImport;
    };
    // The partial case scripts one failed piece out of three, so the message counts 3 - 1 = 2
    // pieces as done. The text still arrives, and before the error.
    const std::vector<Case> cases = {
        {"partial: ready first, then the count of pieces done",
         [](FakeTranscriptions &t) { t.succeed(QStringLiteral("一\n三"), 1, 3); },
         {"ready stored_voice_1.m4a [一\n三] segments 1", "error 录音已保存，已完成 2/3 段转写"}},
        {"refused permission",
         [](FakeTranscriptions &t) { t.fail(TranscriberError::notAuthorized()); },
         {"error 录音已保存，转文字失败：未授权语音识别，请在「设置 → AI 服务」中允许"}},
        // The upload question closed with "not now": the recording stays, with no transcript
        // and nothing to tell.
        {"put off", [](FakeTranscriptions &t) { t.fail(CancellationError()); }, {}},
        {"no engine",
         [](FakeTranscriptions &t) { t.fail(TranscriberError::recognitionFailed(TranscriberError::unavailableReason())); },
         {"error 录音已保存，转文字失败：语音识别失败: 语音识别服务不可用"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startRunning();
        finishTwice();
        c.finish(transcriptions);
        // A failed transcription ends with the discard too: the imported copy is already stored,
        // so the files in the drafts folder are no longer needed.
        EXPECT_EQ(events, QStringList({"import voice_1.m4a", "saved -"}) + c.afterImport
                              + QStringList{"discard voice_1.mkv"});
        EXPECT_EQ(controller->activeDraftRecordingPath(), std::nullopt);
        EXPECT_FALSE(controller->isTranscribing());
        EXPECT_EQ(controller->transcriptionStatus(), std::nullopt);
    }
}

TEST_F(VoiceRecordingControllerTest, WithoutATranscriberTheRecordingIsKeptAndTheFailureShown)
{
    // With no transcriber to wait for, the run ends inside finishTwice(), and the whole log can be
    // checked at once.
    transcriptions.unavailable = true;
    startRunning();
    finishTwice();
    EXPECT_EQ(events, QStringList({"import voice_1.m4a", "saved -",
                                   "error 录音已保存，转文字失败：语音识别失败: 语音识别服务不可用",
                                   "discard voice_1.mkv"}));
    EXPECT_FALSE(controller->isTranscribing());
}

// The owner saves its draft, no longer naming the recording, before the files go; the files
// go only once that save has run, so a kill in between finds the draft naming a recording that
// is still there rather than a copy in the day that nothing lists.
TEST_F(VoiceRecordingControllerTest, ARecordingsFilesGoOnlyAfterTheDraftChangesQueuedBeforeThem)
{
    fileJobs = &Background::sharedExecutor();
    // The controller takes its executor when it is built, and the fixture has already built one
    // with inline jobs. The second call builds it again with the background executor.
    SetUp();
    // Atomic, because the discard hook reads and writes these on the thread that removes the files
    // while the test runs on its own.
    std::atomic<bool> draftsRan = false;
    std::atomic<bool> removedAfterThem = false;
    beforeDiscard = [&] { removedAfterThem = draftsRan.load(); };
    transcriptions.unavailable = true;
    startRunning();
    const QString capture = root.filePath(QStringLiteral("drafts/recordings/voice_1.mkv"));
    ASSERT_TRUE(QFile::exists(capture));
    // Taken before the stop, so the removal that the stop leads to is asked for while the draft
    // queue is held.
    QueueHold drafts([](std::function<void()> job) { DraftWriteQueue::shared().submit(std::move(job)); });
    finishTwice();
    // The M4A is made on a worker; the run then ends without a transcriber.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isTranscribing(); }, 10000));
    // Its removal is asked for by now; it waits for the held drafts, however long they are held.
    EXPECT_FALSE(QTest::qWaitFor([&] { return !QFile::exists(capture); }, 300))
        << "removed before the draft changes queued before it";
    // Set before the release. The other way round, a removal that rightly follows the release
    // could still read false.
    draftsRan = true;
    EXPECT_TRUE(drafts.release());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(capture); }, 10000));
    EXPECT_TRUE(removedAfterThem) << "removed before the draft changes queued before it";
    // The hook refers to local variables of this test, while the fixture and its controller live
    // on after it.
    beforeDiscard = {};
}

TEST_F(VoiceRecordingControllerTest, AFailedStopConversionOrImportKeepsTheRecordingNamedInTheDraft)
{
    struct Case {
        const char *name;
        std::optional<QString> stopFailure;
        std::optional<QString> finishFailure;
        std::optional<QString> importFailure;
        QStringList events;
    };
    // Each case breaks one step of the stop: ending the capture, making the M4A, or copying it
    // into the day. The later the failure, the more has happened, which is why just the last case
    // logs an import.
    const std::vector<Case> cases = {
        {"stop", QStringLiteral("无法结束录音"), std::nullopt, std::nullopt,
         {"saved voice_1.mkv", "error 录音初始化失败: 无法结束录音"}},
        {"conversion", std::nullopt, QStringLiteral("ffmpeg 运行超时"), std::nullopt,
         {"saved voice_1.mkv", "error ffmpeg 运行超时"}},
        {"import", std::nullopt, std::nullopt, QStringLiteral("磁盘已满"),
         {"import voice_1.m4a", "saved voice_1.mkv", "error 磁盘已满"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The failures are armed after this call, as it clears them and `recorder` then points to
        // a new fake.
        SetUp();
        recorder->stopFailure = c.stopFailure;
        if (c.finishFailure)
            finishFailure = std::make_exception_ptr(ZaveloError(*c.finishFailure));
        importFailure = c.importFailure;
        startRunning();
        const QString path = *controller->activeDraftRecordingPath();
        finishTwice();
        // The save still names voice_1.mkv and comes before the error, so the draft holds on to
        // the recording by the time the user is told.
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(controller->activeDraftRecordingPath(), path);
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(controller->isTranscribing());
        EXPECT_TRUE(transcriptions.runs.empty());

        // The draft names one recording at a time: the next press saves this one again
        // instead of recording over its name.
        recorder->stopFailure.reset();
        finishFailure = nullptr;
        importFailure.reset();
        events.clear();
        controller->openRecordingPopover();
        EXPECT_EQ(recorder->calls.count(QStringLiteral("start")), 1) << "no second recording";
        // The press went straight to the import of the kept file, and the draft let go of it only
        // after that. The log ends here because the new transcription is still open.
        EXPECT_EQ(events, QStringList({"import voice_1.m4a", "saved -"}));
        EXPECT_EQ(controller->activeDraftRecordingPath(), std::nullopt);
        EXPECT_EQ(transcriptions.runs.size(), 1u);
    }
}

// While a recording an earlier run left is taken back, the owner's draft names it: a press
// records nothing and says why, and the recording is claimed against the start-up sweep
// until the take-back ends.
TEST_F(VoiceRecordingControllerTest, APressDuringATakeBackRecordsNothing)
{
    const QString left = root.filePath(QStringLiteral("drafts/recordings/voice_LEFT.mkv"));
    root.write(QStringLiteral("drafts/recordings/voice_LEFT.mkv"), QByteArray("left"));
    // Puts the controller in the state of an owner whose restored draft names the recording.
    controller->setActiveDraftRecordingPath(left);
    const QFuture<RecordingController::LeftRecording> made = controller->takeBackRecording(left);
    // The inline executor has already done the work, so result() has nothing to wait for.
    EXPECT_EQ(made.result().state, RecordingController::LeftRecording::State::playable);
    // Making the M4A does not end the take-back. The owner has yet to import the file, and the
    // controller stays blocked until takeBackEnded() is called.
    EXPECT_TRUE(controller->isTakingBackRecording());
    EXPECT_TRUE(ScratchClaim::isClaimed(QStringLiteral("voice_LEFT.mkv")));

    controller->openRecordingPopover();
    EXPECT_EQ(events, QStringList{"error 正在恢复上次未完成的录音，请稍候再录音。"});
    EXPECT_TRUE(recorder->calls.isEmpty());

    // Ending it with true drops the path and the claim together, after which a press records
    // again.
    controller->takeBackEnded(left, true);
    EXPECT_FALSE(controller->isTakingBackRecording());
    EXPECT_FALSE(ScratchClaim::isClaimed(QStringLiteral("voice_LEFT.mkv")));
    EXPECT_EQ(controller->activeDraftRecordingPath(), std::nullopt);
    controller->openRecordingPopover();
    EXPECT_TRUE(controller->isRecording());
}

TEST_F(VoiceRecordingControllerTest, FailedStartsLeaveTheControllerIdle)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString error;
    };
    const std::vector<Case> cases = {
        {"no folder", [this] { folderFailure = QStringLiteral("无法创建文件夹"); },
         "error 无法创建文件夹"},
        {"no microphone",
         [this] { recorder->startFailure = QStringLiteral("未找到可用的麦克风"); },
         "error 录音初始化失败: 未找到可用的麦克风"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The arranging lambdas read `recorder` when they are called, so after SetUp() they reach
        // the new fake and not the one it replaced.
        c.arrange();
        controller->openRecordingPopover();
        // The error is the single entry: no recording came about, so the owner is not asked to
        // save its draft.
        EXPECT_EQ(events, QStringList{c.error});
        EXPECT_FALSE(controller->isRecording());
        EXPECT_FALSE(controller->isStartingRecording());
        EXPECT_EQ(controller->activeDraftRecordingPath(), std::nullopt);
        EXPECT_EQ(clock.pendingCount(), 0);
    }
}

// The recorder answers a start only once the microphone has given its first sound, which can
// take seconds: the recording is held from the press, says it is starting, and counts from
// that sound. Whatever is pressed meanwhile leaves no file and no state behind.
TEST_F(VoiceRecordingControllerTest, ARecordingIsHeldFromThePressAndCountsFromItsFirstSound)
{
    struct Case {
        const char *name;
        // What happens while the recorder has not answered; "sound" is its answer.
        std::function<void()> meanwhile;
        QStringList calls;
        QStringList events;
        bool recording;
        bool paused;
        // Seconds shown two seconds after the sound (or the end).
        int seconds;
    };
    // The 1.8 seconds pass before the answer, so a count that ran from the press would show 3
    // after the two seconds that follow (3.8 in all), not 2.
    const auto sound = [this] {
        clock.advance(std::chrono::milliseconds(1800));
        recorder->releaseStart();
    };
    const auto pressAgain = [&] {
        controller->openRecordingPopover();
        sound();
    };
    const auto cancel = [this] { controller->cancelRecording(); };
    const auto finish = [&] {
        controller->finishRecordingRequest();
        sound();
    };
    // No sound is given here. The second request ends the start by itself, and as nothing has been
    // heard yet, it becomes a cancel instead of a stop with a transcription.
    const auto finishTwiceMeanwhile = [this] {
        controller->finishRecordingRequest();
        controller->finishRecordingRequest();
    };
    const auto stop = [this] { controller->stopRecordingAndTranscribe(); };
    // The recorder is told of neither step: the expected calls hold just "start". A pause made
    // before the sound is kept by the controller, and a resume before the sound takes it back.
    const auto pauseAndResume = [&] {
        controller->pauseRecording();
        controller->toggleRecordingPause();
        sound();
    };
    // A failed start logs the error without a save, whereas the cancelled ones save a draft that
    // names no recording.
    const auto fail = [this] { recorder->failStart(QStringLiteral("无法开始录音")); };
    const auto settle = [] { QCoreApplication::processEvents(); };
    const QStringList kept{"saved voice_1.mkv"};
    const QStringList cancelled{"start", "cancel"};
    const std::vector<Case> cases = {
        {"sound", sound, {"start"}, kept, true, false, 2},
        {"a second press", pressAgain, {"start"}, kept, true, false, 2},
        {"cancel", cancel, cancelled, {"saved -"}, false, false, 0},
        {"finish: paused until the sound", finish, {"start", "pause"}, kept, true, true, 0},
        {"finish twice: nothing to keep", finishTwiceMeanwhile, cancelled, {"saved -"}, false, false, 0},
        {"stop: nothing to keep", stop, cancelled, {"saved -"}, false, false, 0},
        {"pause and resume", pauseAndResume, {"start"}, kept, true, false, 2},
        {"the microphone fails", fail, {"start"}, {"error 录音初始化失败: 无法开始录音"}, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QDir recordings(root.filePath(QStringLiteral("drafts/recordings")));
        // The cases share one root folder, and a file from the case before would show up in the
        // listing checked at the end.
        QDir(recordings).removeRecursively();
        int changes = 0;
        QObject::connect(controller.get(), &RecordingController::stateChanged, [&] { ++changes; });
        recorder->holdNextStart = true;
        controller->openRecordingPopover();
        EXPECT_TRUE(controller->isRecording()) << "the controls show at the press";
        EXPECT_TRUE(controller->isStartingRecording());
        EXPECT_FALSE(controller->isRecordingPaused());
        // Recording and starting are announced by a single signal, so a listener does not see one
        // without the other.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(controller->activeDraftRecordingPath(), std::nullopt) << "no draft names it before its sound";
        EXPECT_EQ(events, QStringList{});
        EXPECT_EQ(clock.pendingCount(), 0) << "nothing counts before the sound";

        c.meanwhile();
        // Lets events still in the queue arrive before the clock moves, so the two seconds are
        // counted from the answer; the second call does the same for what the ticks set off.
        settle();
        tick(2);
        settle();
        EXPECT_FALSE(controller->isStartingRecording());
        EXPECT_EQ(recorder->calls, c.calls);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(controller->isRecording(), c.recording);
        EXPECT_EQ(controller->isRecordingPaused(), c.paused);
        EXPECT_EQ(controller->recordingSeconds(), c.seconds);
        // A paused recording still counts as recording, so its file stays as well. In the other
        // cases the folder must hold no files.
        EXPECT_EQ(recordings.entryList(QDir::Files), c.recording ? QStringList{"voice_1.mkv"} : QStringList{});
        EXPECT_EQ(controller->activeDraftRecordingPath().has_value(), c.recording);
        if (!c.recording) {
            // Nothing left behind: the next press records again.
            controller->openRecordingPopover();
            EXPECT_EQ(recorder->calls.count("start"), 2);
            EXPECT_TRUE(controller->isRecording());
        }
    }
}

// A capture cut before any sound: nothing is attached and nothing stays in the folder.
TEST_F(VoiceRecordingControllerTest, AnUnplayableRecordingIsNeitherImportedNorKept)
{
    // This error is told apart from other conversion failures, which keep the file and its name in
    // the draft for another try. An unplayable capture would fail again, so it is given up.
    finishFailure = std::make_exception_ptr(RecorderError::unplayable());
    startRunning();
    finishTwice();
    // The files go first here, then the draft is saved without the name, and the message comes
    // last. No import is logged.
    EXPECT_EQ(events, QStringList({"discard voice_1.mkv", "saved -", "error 录音文件已损坏，无法播放"}));
    EXPECT_EQ(controller->activeDraftRecordingPath(), std::nullopt);
    EXPECT_FALSE(controller->isTranscribing());
    EXPECT_TRUE(transcriptions.runs.empty());
    EXPECT_TRUE(QDir(root.filePath("drafts/recordings")).isEmpty());
}

TEST_F(VoiceRecordingControllerTest, ARefusedResumeStaysPausedWithoutTimer)
{
    startRunning();
    controller->pauseRecording();
    // Set after the pause, so that just the resume is refused. The controller has to stay paused,
    // as the recorder has not gone on.
    recorder->resumeFailure = QStringLiteral("无法继续录音");
    controller->toggleRecordingPause();
    EXPECT_EQ(events, QStringList{"error 录音初始化失败: 无法继续录音"});
    EXPECT_TRUE(controller->isRecordingPaused());
    // Counting may begin only once the recorder has accepted the resume, or the seconds would run
    // while nothing is recorded.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(VoiceRecordingControllerTest, CancelDeletesTheRecordingResetsTheSecondsAndSavesTheDraft)
{
    startRunning();
    const QString path = *controller->activeDraftRecordingPath();
    // Brings the count to 3, so the 0 checked below shows a reset and not a count that never
    // began.
    tick(3);
    controller->cancelRecording();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(controller->recordingSeconds(), 0);
    EXPECT_FALSE(controller->isRecording());
    EXPECT_EQ(controller->activeDraftRecordingPath(), std::nullopt);
    // No discard is logged: on a cancel the capture disappears without the file work's removal
    // step. The save then has no recording to name.
    EXPECT_EQ(events, QStringList{"saved -"});
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(VoiceRecordingControllerTest, ACancelDuringTheTranscriptionResetsAtOnceAndTheRunStillEnds)
{
    startRunning();
    finishTwice();
    // By now the recording has been imported, so the cancel clears what is shown but does not take
    // back the stored copy or the open run.
    controller->cancelRecording();
    EXPECT_FALSE(controller->isTranscribing());
    EXPECT_EQ(controller->transcriptionStatus(), std::nullopt);
    transcriptions.last().progress(TranscriptionProgress{1, 3, 55, 110});
    EXPECT_EQ(controller->transcriptionStatus(), std::nullopt) << "no status line after the cancel";
    // The run answers after the cancel. Its text still goes to the owner, since the stored
    // recording it belongs to is there, and the controller must not turn busy again.
    transcriptions.succeed(QStringLiteral("hello"));
    EXPECT_FALSE(controller->isTranscribing());
    EXPECT_TRUE(events.contains("ready stored_voice_1.m4a [hello] segments 1"));
}

} // namespace
