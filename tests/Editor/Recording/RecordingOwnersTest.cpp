#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Core/Storage/StartupMaintenance.h"
#include "Core/Storage/StartupRecovery.h"
#include "Editor/Focus/FocusEditorFixture.h"
#include "Editor/Recording/VoiceRecordingController.h"
#include "FakeVoiceServices.h"
#include "support/PrivateUserDefaults.h"
#include "support/QueueHold.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace {

// The steps of a recording that take time in the background, during which the owner's
// buttons can still be pressed and the process can end.
enum class Step {
    // A recording an earlier run left is made playable and copied into the day.
    takeBack,
    // A stopped recording is made into its M4A ("正在保存录音...").
    stopBeingSaved,
    // Its copy is held and it is being transcribed ("正在转文字...").
    transcription,
};

enum class Press {
    send, // the composer's Ctrl+Return
    save,
    handOver, // 回到输入框
    discard,  // 放弃修改
    quit,     // the draft written on the way out, then everything goes
    kill,     // everything goes as it is
};

struct Row {
    Step step;
    Press press;
};

std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    static const char *const steps[] = {"TakeBack", "StopBeingSaved", "Transcription"};
    static const char *const presses[] = {"Send", "Save", "HandOver", "Discard", "Quit", "Kill"};
    return std::string(presses[int(info.param.press)]) + "During" + steps[int(info.param.step)];
}

// The composer and the focus editor over the application's recording controller, its work on
// recording files held until the test lets it run: every button of the owner pressed, and the
// process ended, while a recording is taken back, saved or transcribed. Whatever happens, the
// text and the recording end in one memo (or the press is refused and both stay in the
// draft), nothing is written twice, and from the next start on no file stays in the
// recordings folder that no draft names.
class RecordingOwnersTest : public FocusEditorTest {
protected:
    ManualExecutor fileWork;
    FakeTranscriptions transcriptions;
    std::unique_ptr<ComposerModel> composer;

    void SetUp() override { withRecorder = false; }

    ~RecordingOwnersTest() override
    {
        composer.reset();
        editor.reset();
        fileWork.runAll();
    }

    RecordingController *controller() const
    {
        return composer ? composer->recordingController() : editor->recordingController();
    }

    FocusEditorEnvironment::RecordingControllerFactory controllers()
    {
        return [this](QObject *parent) -> RecordingController * {
            VoiceRecordingController::FileWork files;
            files.executor = &fileWork;
            files.finish = [](const QString &capture) -> std::optional<QString> {
                if (!QFile::exists(capture))
                    return std::nullopt;
                const QString m4a = RecordingFileKit::m4aPath(capture);
                if (!QFile::exists(m4a))
                    QFile::copy(capture, m4a);
                return m4a;
            };
            files.discard = [](const QString &capture) {
                for (const QString &form : RecordingFileKit::forms(capture))
                    QFile::remove(form);
            };
            return new VoiceRecordingController(std::make_unique<FakeAudioRecorder>(), transcriptions.factory(),
                                                timers.scheduler(), VoiceRecordingController::systemSteadyClock(),
                                                std::move(files), parent);
        };
    }

    QString recordings() const { return model->draftStore().ensureRecordingsDir(); }

    QStringList leftInRecordings() const
    {
        flushDrafts();
        return QDir(recordings()).entryList(QDir::Files | QDir::Hidden);
    }

    // What an earlier run left: its capture, named by a draft.
    QString leftCapture() const
    {
        const QString path = recordings() + QStringLiteral("/voice_LEFT.mkv");
        root.write(QStringLiteral(".drafts/recordings/voice_LEFT.mkv"), QByteArray("left capture"));
        return path;
    }

    // A quick-input draft an earlier run left, with `text`.
    static DraftStore::QuickInputDraft quickDraft(const QString &text)
    {
        DraftStore::QuickInputDraft draft;
        draft.text = text;
        draft.selectedDate = today.startOfDay();
        draft.updatedAt = QDateTime(today, QTime(8, 0));
        return draft;
    }

    // The focus draft of `edited` an earlier run left, its body changed.
    void leaveFocusDraft(const std::optional<QString> &recordingPath, const QStringList &attachments = {})
    {
        DraftStore::FocusMemoDraft draft;
        draft.memoId = edited.memoId;
        draft.baseMemo = edited;
        draft.bodyText = QStringLiteral("正文，改过");
        draft.attachments = attachments;
        draft.activeRecordingPath = recordingPath;
        draft.updatedAt = QDateTime(today, QTime(8, 0));
        model->draftStore().saveFocusDraft(draft, today, edited.seqNumber);
    }

    bool transcriptionWaiting() const
    {
        return !transcriptions.runs.empty() && !transcriptions.runs.back()->promise->future().isFinished();
    }

    // Lets every held step run to its end, a transcription answering with text.
    void finishSteps()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                fileWork.runAll();
                settle();
                Background::waitForDone();
                timers.advance(1s);
                if (transcriptionWaiting())
                    transcriptions.succeed(QStringLiteral("说过的话"));
                RecordingController *recording = (composer || editor) ? controller() : nullptr;
                // A send waits for the draft naming it, on the drafts' own line.
                const bool busy = (recording && (recording->isTranscribing() || recording->isTakingBackRecording()))
                    || (composer && composer->isSubmitting());
                return fileWork.pending() == 0 && background->pending() == 0 && saveQueue->pending() == 0
                    && !(editor && editor->hasPendingImports()) && !busy && !transcriptionWaiting();
            },
            10000));
        flushDrafts();
    }

    // The process ends: the jobs it had not run yet never run.
    void endProcess(Press press)
    {
        if (press == Press::quit) {
            if (composer)
                composer->writeQuickInputDraftToDisk();
            if (editor)
                editor->editorClosing();
        }
        flushDrafts();
        composer.reset();
        editor.reset();
        fileWork.dropAll();
        transcriptions.runs.clear();
    }

    // What the start-up does before any owner: it puts right what the process left.
    void nextStart()
    {
        const BackupManager backups(paths.rootPath(), 3);
        StartupRecovery(paths, dayStore, backups).run();
    }

    // The whole start-up maintenance of the next start: how many recordings it takes for
    // ones that lost their memo and makes "语音" memos of.
    int voiceMemosTheNextStartMakes()
    {
        flushDrafts();
        usePrivateUserDefaults();
        UserDefaults::standard()->setValue(StartupMaintenance::didCleanColorSpansKey, true);
        BackupManager backups(paths.rootPath(), 3);
        return StartupMaintenance(paths, dayStore, backups, true).run().restoredAudio;
    }

    // The files of the day's folder, and those moved to the attachment trash.
    QStringList inDayFolder(const QDate &day) const
    {
        return QDir(paths.dayDir(day)).entryList({QStringLiteral("*.m4a")}, QDir::Files);
    }
    QStringList inAttachmentTrash() const
    {
        QStringList names;
        QDirIterator files(paths.trashDir() + QStringLiteral("/_attachments"), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            names.append(QFileInfo(files.next()).fileName());
        return names;
    }

    // Records, stops, and lets the stopped recording go on until `step`.
    void recordAndStopUntil(Step step)
    {
        controller()->openRecordingPopover();
        QCoreApplication::processEvents();
        ASSERT_TRUE(controller()->isRecording());
        ASSERT_FALSE(controller()->isStartingRecording()) << "the microphone gave its first sound";
        controller()->stopRecordingAndTranscribe();
        QCoreApplication::processEvents();
        ASSERT_EQ(fileWork.pending(), 1) << "the M4A is being made";
        if (step != Step::transcription)
            return;
        fileWork.runAll();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                settle();
                return transcriptionWaiting();
            },
            10000));
    }

    // ---- The composer

    void openComposer()
    {
        ComposerSeams seams;
        seams.recordingController = controllers();
        composer = std::make_unique<ComposerModel>(*model, std::move(seams), timers.scheduler(), clock.clock(),
                                                   background.get());
        composer->restoreQuickInputDraftIfNeeded();
        settle();
        timers.advance(0ms);
    }

    void reachInTheComposer(Step step)
    {
        if (step == Step::takeBack) {
            DraftStore::QuickInputDraft draft = quickDraft(QStringLiteral("写好的字"));
            draft.activeRecordingPath = leftCapture();
            model->draftStore().saveQuickInputDraft(draft);
            openComposer();
            ASSERT_TRUE(controller()->isTakingBackRecording());
            return;
        }
        openComposer();
        composer->setInputText(QStringLiteral("写好的字"));
        recordAndStopUntil(step);
    }

    QList<Memo> memosOfToday() const
    {
        QList<Memo> memos;
        for (int seq = 1; seq <= 5; ++seq) {
            if (const std::optional<Memo> found = onDisk(today, seq))
                memos.append(*found);
        }
        return memos;
    }

    // One memo holds the text and one playable copy of the recording.
    void expectOneMemoWithTheTextAndTheRecording(const QList<Memo> &memos, const QString &text)
    {
        ASSERT_EQ(memos.size(), 1) << "nothing is written twice";
        const Memo &written = memos.first();
        EXPECT_TRUE(written.body.contains(text)) << written.body.toStdString();
        ASSERT_EQ(written.attachments().size(), 1) << written.attachments().join(' ').toStdString();
        EXPECT_TRUE(written.attachments().first().endsWith(QStringLiteral(".m4a")));
        EXPECT_TRUE(inDay(written.attachments().first()));
    }

    // ---- The focus editor

    Memo edited;

    void openFocusEditor()
    {
        FocusEditorEnvironment withController = environment();
        withController.recordingController = controllers();
        editor = std::make_unique<FocusMemoEditorModel>(requestFor(edited), std::move(withController));
        editor->open();
    }

    void reachInTheFocusEditor(Step step)
    {
        edited = put(today, 1, QStringLiteral("正文"));
        composerTakes = true;
        if (step == Step::takeBack) {
            leaveFocusDraft(leftCapture());
            openFocusEditor();
            ASSERT_TRUE(controller()->isTakingBackRecording());
            return;
        }
        openFocusEditor();
        editor->setBodyText(QStringLiteral("正文，改过"));
        recordAndStopUntil(step);
    }

    // Saves what the editor holds now, as the user would once the step has ended.
    void saveInTheEditor()
    {
        editor->save();
        finishSaving();
        finishSteps();
    }
};

class ComposerDuringRecordingStepsTest : public RecordingOwnersTest, public ::testing::WithParamInterface<Row> {};
class FocusEditorDuringRecordingStepsTest : public RecordingOwnersTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ComposerDuringRecordingStepsTest, TextAndRecordingEndInOneMemoAndNothingIsLeftBehind)
{
    const Row row = GetParam();
    ASSERT_NO_FATAL_FAILURE(reachInTheComposer(row.step));
    switch (row.press) {
    case Press::send:
        composer->submitMemo();
        settle();
        // The draft holding the text on the disk, the refusal says the draft keeps it.
        flushDrafts();
        QCoreApplication::processEvents();
        EXPECT_EQ(composer->aiError(), row.step == Step::takeBack
                                           ? QStringLiteral("正在恢复上次未完成的录音，请稍候再发送，草稿会保留。")
                                           : QStringLiteral("请先结束录音并等待转写完成，草稿会保留。"));
        EXPECT_FALSE(composer->canSubmit());
        EXPECT_TRUE(memosOfToday().isEmpty()) << "nothing was sent";
        ASSERT_TRUE(model->draftStore().loadQuickInputDraft());
        EXPECT_EQ(model->draftStore().loadQuickInputDraft()->text, composer->inputText());
        if (row.step == Step::takeBack) {
            // The draft names one recording at a time.
            controller()->openRecordingPopover();
            EXPECT_FALSE(controller()->isRecording());
            EXPECT_EQ(composer->aiError(), RecordingController::takeBackBusyMessage());
        }
        finishSteps();
        EXPECT_EQ(composer->aiError(), std::nullopt) << "the refusal goes with its reason";
        break;
    case Press::quit:
    case Press::kill:
        endProcess(row.press);
        nextStart();
        openComposer();
        finishSteps();
        break;
    default:
        FAIL() << "not a button of the composer";
    }
    EXPECT_EQ(composer->pendingAttachments().size(), 1) << composer->pendingAttachments().join(' ').toStdString();
    ASSERT_TRUE(composer->canSubmit());
    composer->submitMemo();
    settle();
    finishSteps();
    expectOneMemoWithTheTextAndTheRecording(memosOfToday(), QStringLiteral("写好的字"));
    EXPECT_FALSE(model->draftStore().loadQuickInputDraft());
    nextStart();
    EXPECT_EQ(leftInRecordings(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Presses, ComposerDuringRecordingStepsTest,
                         ::testing::Values(Row{Step::takeBack, Press::send}, Row{Step::takeBack, Press::quit},
                                           Row{Step::takeBack, Press::kill}, Row{Step::stopBeingSaved, Press::send},
                                           Row{Step::stopBeingSaved, Press::quit},
                                           Row{Step::stopBeingSaved, Press::kill},
                                           Row{Step::transcription, Press::send},
                                           Row{Step::transcription, Press::quit},
                                           Row{Step::transcription, Press::kill}),
                         rowName);

TEST_P(FocusEditorDuringRecordingStepsTest, TheRecordingIsSavedHandedOverOrGoneAndNothingIsLeftBehind)
{
    const Row row = GetParam();
    ASSERT_NO_FATAL_FAILURE(reachInTheFocusEditor(row.step));
    const QString busyText = row.step == Step::takeBack ? QStringLiteral("录音还在恢复，请稍候再回到输入框。")
                                                        : QStringLiteral("请先结束录音并等待转写完成。");
    switch (row.press) {
    case Press::save:
        editor->save();
        if (row.step == Step::takeBack) {
            EXPECT_TRUE(editor->isSaving()) << "the save waits for the recording";
        } else {
            EXPECT_EQ(editor->focusError(), busyText);
            EXPECT_FALSE(editor->isSaving());
        }
        finishSteps();
        finishSaving();
        if (closes == 0)
            saveInTheEditor();
        break;
    case Press::handOver:
        editor->continueInInput();
        EXPECT_EQ(editor->focusError(), busyText);
        EXPECT_TRUE(handedToComposer.isEmpty());
        ASSERT_TRUE(draftOf(edited)) << "the draft keeps both";
        finishSteps();
        editor->continueInInput();
        ASSERT_EQ(handedToComposer.size(), 1) << editor->focusError().value_or(QString()).toStdString();
        EXPECT_TRUE(handedToComposer.first().body.contains(QStringLiteral("正文，改过")));
        ASSERT_EQ(handedToComposer.first().attachments().size(), 1);
        EXPECT_TRUE(inDay(handedToComposer.first().attachments().first()));
        EXPECT_FALSE(draftOf(edited));
        nextStart();
        EXPECT_EQ(leftInRecordings(), QStringList());
        return;
    case Press::discard:
        editor->discardAndClose();
        EXPECT_EQ(closes, 1);
        editor.reset(); // as the card does once it is told
        finishSteps();
        EXPECT_FALSE(draftOf(edited));
        EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("正文"));
        EXPECT_EQ(leftInRecordings(), QStringList()) << "a discarded recording does not stay";
        EXPECT_EQ(QDir(root.filePath(StorageTestKit::dayRelative(today, QString()))).entryList({"*.m4a"}),
                  QStringList())
            << "nor does its copy, which the next start would make a memo of";
        return;
    case Press::quit:
    case Press::kill:
        endProcess(row.press);
        nextStart();
        openFocusEditor();
        finishSteps();
        saveInTheEditor();
        break;
    default:
        FAIL() << "not a button of the focus editor";
    }
    EXPECT_EQ(closes, 1);
    expectOneMemoWithTheTextAndTheRecording(memosOfToday(), QStringLiteral("正文，改过"));
    EXPECT_FALSE(draftOf(edited));
    nextStart();
    EXPECT_EQ(leftInRecordings(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, FocusEditorDuringRecordingStepsTest,
    ::testing::Values(Row{Step::takeBack, Press::save}, Row{Step::takeBack, Press::handOver},
                      Row{Step::takeBack, Press::discard}, Row{Step::takeBack, Press::quit},
                      Row{Step::takeBack, Press::kill}, Row{Step::stopBeingSaved, Press::save},
                      Row{Step::stopBeingSaved, Press::handOver}, Row{Step::stopBeingSaved, Press::discard},
                      Row{Step::stopBeingSaved, Press::quit}, Row{Step::stopBeingSaved, Press::kill},
                      Row{Step::transcription, Press::save}, Row{Step::transcription, Press::handOver},
                      Row{Step::transcription, Press::discard}, Row{Step::transcription, Press::quit},
                      Row{Step::transcription, Press::kill}),
    rowName);

// Where the recording's copy in the day comes from when the edit is discarded.
enum class Copy {
    recordedNow,       // recorded in this edit: held and transcribed
    beingTranscribed,  // recorded in this edit: held, its transcription still running
    onItsWay,          // recorded in this edit: still being copied into the day
    restoredFromDraft, // listed by the draft of an earlier run that ended while it was transcribed
    alreadyInMemo,     // the memo lists it
};

const char *const copyNames[] = {"RecordedNow", "BeingTranscribed", "OnItsWay", "RestoredFromTheDraft",
                                 "AlreadyInTheMemo"};

void PrintTo(Copy copy, std::ostream *out)
{
    *out << copyNames[int(copy)];
}

std::string copyName(const ::testing::TestParamInfo<Copy> &info)
{
    return copyNames[int(info.param)];
}

// A discarded edit takes every copy it put in the day to the attachment trash, so the next
// start finds no recording that lost its memo; what the memo lists stays.
class DiscardedRecordingCopiesTest : public RecordingOwnersTest, public ::testing::WithParamInterface<Copy> {
protected:
    const QString kept = QStringLiteral("5E1F00D1.m4a"); // a copy a draft or the memo lists

    void SetUp() override
    {
        RecordingOwnersTest::SetUp();
        edited = put(today,
                     GetParam() == Copy::alreadyInMemo
                         ? StorageTestKit::memo(1, QStringLiteral("正文"), {dayFile(kept, "audio")})
                         : StorageTestKit::memo(1, QStringLiteral("正文")));
        if (GetParam() == Copy::restoredFromDraft)
            dayFile(kept, "audio");
    }

    // A copy whose transcription ran at the discard: the transcription was told to stop, the
    // owner is free at once, and its answer, arriving all the same, is dropped.
    void expectTheTranscriptionEndedAndItsAnswerDropped()
    {
        if (GetParam() != Copy::beingTranscribed)
            return;
        EXPECT_FALSE(controller()->isTranscribing());
        ASSERT_FALSE(transcriptions.runs.empty());
        EXPECT_TRUE(transcriptions.last().cancelled);
        transcriptions.succeed(QStringLiteral("说过的话"));
        finishSteps();
    }

    // The copy is gone from the day into the attachment trash, or stays listed by the memo;
    // nothing is left for the next start.
    void expectTheDiscardedCopy(const QString &copy)
    {
        flushDrafts();
        Background::waitForDone();
        const bool listed = GetParam() == Copy::alreadyInMemo;
        EXPECT_EQ(inDay(copy), listed) << copy.toStdString();
        EXPECT_EQ(inAttachmentTrash().contains(copy), !listed);
        EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("正文"));
        EXPECT_EQ(voiceMemosTheNextStartMakes(), 0);
        EXPECT_EQ(leftInRecordings(), QStringList());
    }
};

class ComposerDiscardTest : public DiscardedRecordingCopiesTest {};
class FocusEditorDiscardTest : public DiscardedRecordingCopiesTest {};

TEST_P(ComposerDiscardTest, TheBannersCancelTakesTheEditsCopiesToTheTrash)
{
    QString copy = kept;
    if (GetParam() == Copy::restoredFromDraft) {
        DraftStore::QuickInputDraft draft = quickDraft(QStringLiteral("正文，改过"));
        draft.editingMemo = edited;
        draft.editingMemoDate = today.startOfDay();
        draft.pendingAttachments = {kept};
        draft.pendingAttachmentDates.insert(kept, today.startOfDay());
        model->draftStore().saveQuickInputDraft(draft);
        openComposer();
    } else {
        openComposer();
        ASSERT_TRUE(composer->beginInputMemoEditing(edited, today));
        settle();
    }
    ASSERT_TRUE(composer->inputEditContext());
    if (GetParam() == Copy::recordedNow || GetParam() == Copy::beingTranscribed) {
        recordAndStopUntil(Step::transcription);
        if (GetParam() == Copy::recordedNow)
            finishSteps();
        ASSERT_EQ(composer->pendingAttachments().size(), 1);
        copy = composer->pendingAttachments().first();
    }
    ASSERT_EQ(composer->pendingAttachments(), QStringList{copy});
    ASSERT_TRUE(inDay(copy));

    composer->cancelInputMemoEditing();
    expectTheTranscriptionEndedAndItsAnswerDropped();
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    EXPECT_TRUE(composer->inputText().isEmpty());
    EXPECT_FALSE(composer->inputEditContext());
    EXPECT_EQ(composer->aiError(), std::nullopt);
    EXPECT_FALSE(model->draftStore().loadQuickInputDraft());
    expectTheDiscardedCopy(copy);
}

INSTANTIATE_TEST_SUITE_P(Copies, ComposerDiscardTest,
                         ::testing::Values(Copy::recordedNow, Copy::beingTranscribed, Copy::restoredFromDraft,
                                           Copy::alreadyInMemo),
                         copyName);

TEST_P(FocusEditorDiscardTest, DiscardingTakesTheEditsCopiesToTheTrash)
{
    if (GetParam() == Copy::restoredFromDraft || GetParam() == Copy::alreadyInMemo)
        leaveFocusDraft(std::nullopt, {kept});
    openFocusEditor();
    QString copy = kept;
    std::unique_ptr<QueueHold> rootQueue;
    switch (GetParam()) {
    case Copy::recordedNow:
    case Copy::beingTranscribed:
        recordAndStopUntil(Step::transcription);
        if (GetParam() == Copy::recordedNow)
            finishSteps();
        ASSERT_EQ(editor->attachments().size(), 1);
        copy = editor->attachments().first();
        ASSERT_TRUE(inDay(copy));
        break;
    case Copy::onItsWay:
        recordAndStopUntil(Step::stopBeingSaved);
        // Its M4A is made; its copy into the day waits for the root's write queue.
        rootQueue = std::make_unique<QueueHold>(
            [this](std::function<void()> job) { Background::run([this, job] { writes().write(job); }); });
        fileWork.runAll();
        QCoreApplication::processEvents();
        ASSERT_TRUE(controller()->isTranscribing());
        ASSERT_TRUE(inDayFolder(today).isEmpty());
        break;
    default: ASSERT_EQ(editor->attachments(), QStringList{kept});
    }

    const QString bodyBefore = editor->bodyText();
    editor->discardAndClose();
    EXPECT_EQ(closes, 1);
    expectTheTranscriptionEndedAndItsAnswerDropped();
    EXPECT_EQ(editor->bodyText(), bodyBefore);
    if (rootQueue) {
        EXPECT_TRUE(rootQueue->release());
        finishSteps();
        ASSERT_EQ(inAttachmentTrash().size(), 1) << "the copy landed after the discard";
        copy = inAttachmentTrash().first();
    }
    editor.reset(); // as the card does once it is told
    finishSteps();
    EXPECT_FALSE(draftOf(edited));
    expectTheDiscardedCopy(copy);
}

INSTANTIATE_TEST_SUITE_P(Copies, FocusEditorDiscardTest,
                         ::testing::Values(Copy::recordedNow, Copy::beingTranscribed, Copy::onItsWay,
                                           Copy::restoredFromDraft, Copy::alreadyInMemo),
                         copyName);

// The path of the data root a draft was written under, against the one it is opened at now.
struct RootForm {
    const char *what;
    std::function<QString(const TempRoot &root, const TempRoot &elsewhere)> writtenUnder;
};

const RootForm rootForms[] = {
    {"SameRoot", [](const TempRoot &root, const TempRoot &) { return root.path(); }},
    {"MovedRoot", [](const TempRoot &, const TempRoot &) { return QStringLiteral("/home/old-place/ZaveloData"); }},
    {"RootThroughALink",
     [](const TempRoot &root, const TempRoot &elsewhere) {
         const QString link = elsewhere.filePath(QStringLiteral("ZaveloData"));
         QFile::link(root.path(), link);
         return link;
     }},
};

void PrintTo(const RootForm &form, std::ostream *out)
{
    *out << form.what;
}

std::string rootFormName(const ::testing::TestParamInfo<RootForm> &info)
{
    return info.param.what;
}

// A recording a draft names is taken back from this root's recordings folder whatever path
// of the root the draft was written under, and ends in one memo; the start-up sweep leaves
// it until then and nothing after.
class TakenBackUnderAnotherRootPathTest : public RecordingOwnersTest, public ::testing::WithParamInterface<RootForm> {
protected:
    const TempRoot elsewhere;
    const QString name = QStringLiteral("voice_0F2C1A9E-3B7D-4E5F-8A6B-1C2D3E4F5A6B.mkv");

    // The recording an earlier run left, as the draft names it.
    QString leftUnderTheDraftsRootPath()
    {
        root.write(QStringLiteral(".drafts/recordings/") + name, QByteArray("left capture"));
        return GetParam().writtenUnder(root, elsewhere) + QStringLiteral("/.drafts/recordings/") + name;
    }

    void expectTheStartUpToLeaveItAndTakeNothingElse()
    {
        nextStart();
        EXPECT_EQ(leftInRecordings(), QStringList{name}) << "a draft names it";
    }
};

class ComposerTakesBackTest : public TakenBackUnderAnotherRootPathTest {};
class FocusEditorTakesBackTest : public TakenBackUnderAnotherRootPathTest {};

TEST_P(ComposerTakesBackTest, TheRecordingIsTakenBackAndSent)
{
    DraftStore::QuickInputDraft draft = quickDraft(QStringLiteral("写好的字"));
    draft.activeRecordingPath = leftUnderTheDraftsRootPath();
    model->draftStore().saveQuickInputDraft(draft);
    expectTheStartUpToLeaveItAndTakeNothingElse();

    openComposer();
    finishSteps();
    EXPECT_EQ(composer->aiStatusMessage(), QStringLiteral("已恢复上次未完成录音"));
    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    composer->submitMemo();
    finishSteps();
    expectOneMemoWithTheTextAndTheRecording(memosOfToday(), QStringLiteral("写好的字"));
    nextStart();
    EXPECT_EQ(leftInRecordings(), QStringList());
    EXPECT_EQ(voiceMemosTheNextStartMakes(), 0);
}

TEST_P(FocusEditorTakesBackTest, TheRecordingIsTakenBackAndSaved)
{
    edited = put(today, 1, QStringLiteral("正文"));
    leaveFocusDraft(leftUnderTheDraftsRootPath());
    expectTheStartUpToLeaveItAndTakeNothingElse();

    openFocusEditor();
    finishSteps();
    EXPECT_EQ(editor->focusError(), QStringLiteral("已恢复上次未完成录音"));
    ASSERT_EQ(editor->attachments().size(), 1);
    saveInTheEditor();
    expectOneMemoWithTheTextAndTheRecording(memosOfToday(), QStringLiteral("正文，改过"));
    nextStart();
    EXPECT_EQ(leftInRecordings(), QStringList());
    EXPECT_EQ(voiceMemosTheNextStartMakes(), 0);
}

INSTANTIATE_TEST_SUITE_P(RootForms, ComposerTakesBackTest, ::testing::ValuesIn(rootForms), rootFormName);
INSTANTIATE_TEST_SUITE_P(RootForms, FocusEditorTakesBackTest, ::testing::ValuesIn(rootForms), rootFormName);

// Each showing of the feed (minimised and restored, 回收站 then 全部笔记) while the draft's
// recording is taken back starts no other take-back; the recording lands in the one memo
// sent, and no showing or restart after it brings a second copy back.
TEST_F(RecordingOwnersTest, ShowingTheFeedDuringATakeBackTakesItBackOnceAndItLandsInOneMemo)
{
    DraftStore::QuickInputDraft draft = quickDraft(QString());
    draft.activeRecordingPath = leftCapture();
    model->draftStore().saveQuickInputDraft(draft);
    openComposer();
    ASSERT_TRUE(controller()->isTakingBackRecording());
    for (int i = 0; i < 3; ++i) {
        composer->viewHidden();
        composer->viewShown();
        settle();
        timers.advance(0ms);
    }
    EXPECT_EQ(fileWork.pending(), 1) << "one conversion of the capture";

    finishSteps();
    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    composer->submitMemo();
    finishSteps();
    composer->viewHidden();
    composer->viewShown();
    finishSteps();
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    EXPECT_EQ(composer->aiStatusMessage(), std::nullopt);
    composer.reset();
    openComposer();
    finishSteps();
    EXPECT_TRUE(composer->pendingAttachments().isEmpty()) << "after a restart";
    const QList<Memo> memos = memosOfToday();
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(memos.first().attachments().size(), 1);
    EXPECT_EQ(inDayFolder(today), memos.first().attachments());
    nextStart();
    EXPECT_EQ(leftInRecordings(), QStringList());
}

// A memo's focus editor closed and opened again twice while the recording its draft names is
// taken back: each opening joins the one take-back under way, whose outcome reaches the
// editor open when it ends, once; the memo saved holds the one copy, and nothing is left.
TEST_F(RecordingOwnersTest, AFocusEditorOpenedAgainDuringATakeBackJoinsTheOneUnderWay)
{
    edited = put(today, 1, QStringLiteral("正文"));
    leaveFocusDraft(leftCapture());
    openFocusEditor();
    ASSERT_TRUE(controller()->isTakingBackRecording());
    for (int reopening = 0; reopening < 2; ++reopening) {
        editor->editorClosing();
        editor.reset(); // as the card does once the dialog has closed
        openFocusEditor();
        ASSERT_TRUE(controller()->isTakingBackRecording());
    }
    EXPECT_EQ(fileWork.pending(), 1) << "one conversion of the capture";

    finishSteps();
    EXPECT_EQ(editor->focusError(), QStringLiteral("已恢复上次未完成录音"));
    ASSERT_EQ(editor->attachments().size(), 1);
    saveInTheEditor();
    expectOneMemoWithTheTextAndTheRecording(memosOfToday(), QStringLiteral("正文，改过"));
    EXPECT_EQ(inDayFolder(today), memosOfToday().first().attachments()) << "one copy in the day";
    nextStart();
    EXPECT_EQ(leftInRecordings(), QStringList());
}

// The banner's cancel while an edit of yesterday's memo takes its recording back: the copy
// is stored and dated under the day the take-back began with, and the next send writes one
// memo with it, leaving nothing behind in yesterday's folder.
TEST_F(RecordingOwnersTest, ARecordingTakenBackForACancelledEditGoesWithTheNextSend)
{
    const QDate yesterday = today.addDays(-1);
    const Memo ofYesterday = put(yesterday, 1, QStringLiteral("昨天的字"));
    DraftStore::QuickInputDraft draft = quickDraft(QStringLiteral("昨天的字，改过"));
    draft.editingMemo = ofYesterday;
    draft.editingMemoDate = yesterday.startOfDay();
    draft.activeRecordingPath = leftCapture();
    model->draftStore().saveQuickInputDraft(draft);
    openComposer();
    ASSERT_TRUE(controller()->isTakingBackRecording());

    composer->cancelInputMemoEditing();
    composer->setInputText(QStringLiteral("新写的"));
    finishSteps();
    EXPECT_EQ(composer->aiStatusMessage(), QStringLiteral("已恢复上次未完成录音"));
    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    const QString copy = composer->pendingAttachments().first();
    EXPECT_EQ(composer->pendingAttachmentDates().value(copy).date(), yesterday);
    EXPECT_EQ(inDayFolder(yesterday), QStringList{copy});

    composer->submitMemo();
    finishSteps();
    EXPECT_EQ(composer->aiError(), std::nullopt);
    expectOneMemoWithTheTextAndTheRecording(memosOfToday(), QStringLiteral("新写的"));
    EXPECT_EQ(onDisk(yesterday, 1)->body, QStringLiteral("昨天的字"));
    Background::waitForDone();
    EXPECT_EQ(inDayFolder(yesterday), QStringList()) << "the copy it was sent from went to the trash";
    nextStart();
    EXPECT_EQ(leftInRecordings(), QStringList());
    EXPECT_EQ(voiceMemosTheNextStartMakes(), 0);
}

} // namespace
