/*
 * Checks what the focus editor does with recordings: recovering one named in a draft, refusing to
 * close while one is under way, and joining files and transcripts to the memo. The recovery tests
 * write a draft that names a recording path, open the editor and wait for the import. The others
 * act as the recorder themselves, setting its flags or calling its callbacks, and then read the
 * attachments, body, status line and draft. Drafts outlast an editor, so tests that open several
 * in a row close or discard one before the next.
 */
#include "Editor/Focus/FocusEditorFixture.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"

#include <QFile>
#include <QTest>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

AudioTranscript transcriptOf(const QString &text)
{
    return AudioTranscript{text, {AudioTranscriptSegment(text, 0, 1)}};
}
} // namespace

class FocusEditorRecoveryTest : public FocusEditorTest {
protected:
    // Stored while the fixture is constructed, before a test body runs, so the draft and the
    // opened memo share one memoId and body.
    const Memo memo = put(today, 1, u("正文"));

    // A draft left by an editor that went away while recording into `file`.
    QString leaveDraftRecordingInto(const QString &file, bool fileExists)
    {
        const QString path = model->draftStore().ensureRecordingsDir() + QLatin1Char('/') + file;
        if (fileExists) {
            QFile recording(path);
            EXPECT_TRUE(recording.open(QIODevice::WriteOnly));
            recording.write("RIFF");
        }
        DraftStore::FocusMemoDraft draft;
        draft.memoId = memo.memoId;
        // Base memo and body are those of the memo, so the recording path is the draft's one
        // difference. Once that path is dropped nothing is left to keep, which is why the
        // missing-file test expects no draft files.
        draft.baseMemo = memo;
        draft.bodyText = memo.body;
        draft.activeRecordingPath = path;
        draft.updatedAt = QDateTime::currentDateTime();
        model->draftStore().saveFocusDraft(draft, today, memo.seqNumber);
        return path;
    }
};

TEST_F(FocusEditorRecoveryTest, ALeftOverRecordingBecomesAnAttachmentOnce)
{
    const QString path = leaveDraftRecordingInto(u("voice_rec.m4a"), true);
    open(memo);
    waitForImports();
    ASSERT_EQ(editor->attachments().size(), 1);
    const QString stored = editor->attachments().first();
    EXPECT_TRUE(stored.endsWith(u(".m4a")));
    EXPECT_TRUE(inDay(stored));
    EXPECT_EQ(editor->focusError(), u("已恢复上次未完成录音"));
    EXPECT_EQ(recorder->activeDraftRecordingPath(), std::nullopt);
    // The flush comes before the check, since the source file is expected gone only once the
    // pending draft writes are through.
    flushDrafts();
    EXPECT_FALSE(QFile::exists(path)) << "its copy held, the recording leaves the drafts";
    closeWindow();

    open(memo);
    waitForImports();
    EXPECT_EQ(editor->attachments(), QStringList{stored}) << "the draft no longer names the recording";
}

TEST_F(FocusEditorRecoveryTest, AMissingRecordingIsDroppedSilently)
{
    leaveDraftRecordingInto(u("voice_gone.m4a"), false);
    open(memo);
    waitForImports();
    EXPECT_TRUE(editor->attachments().isEmpty());
    EXPECT_EQ(editor->focusError(), std::nullopt);
    EXPECT_EQ(recorder->activeDraftRecordingPath(), std::nullopt);
    EXPECT_TRUE(draftFiles().isEmpty()) << "nothing else differed from the memo";
}

TEST_F(FocusEditorRecoveryTest, AFrozenRootKeepsTheRecordingPathForTheNextOpening)
{
    const QString path = leaveDraftRecordingInto(u("voice_rec.m4a"), true);
    // Frozen after the draft and its file are in place, so it is the import at opening that fails
    // and not the preparation.
    writes().freeze();
    open(memo);
    waitForImports();
    EXPECT_TRUE(editor->attachments().isEmpty());
    ASSERT_TRUE(editor->focusError());
    EXPECT_TRUE(editor->focusError()->startsWith(u("恢复录音失败：")));
    EXPECT_GT(editor->focusError()->size(), QStringLiteral("恢复录音失败：").size()) << "with the reason";
    EXPECT_EQ(recorder->activeDraftRecordingPath(), path);
}

// A recording still starting (the recorder waits for sound) is refused like a running one:
// closing the editor, by a save or by handing the memo to the composer, would drop it.
TEST_F(FocusEditorTest, SavingOrContinuingInInputIsRefusedWhileARecordingStartsRunsOrIsTranscribed)
{
    const Memo memo = put(today, 1, u("正文"));
    // The composer would accept the memo, so an empty handedToComposer shows that the editor
    // itself refused.
    composerTakes = true;
    enum class State { starting, recording, transcribing };
    enum class Leave { save, continueInInput };
    // Two ways out times three recorder states give six runs, each with one of the three flags
    // set.
    for (const Leave leave : {Leave::save, Leave::continueInInput}) {
        for (const State state : {State::starting, State::recording, State::transcribing}) {
            SCOPED_TRACE(testing::Message() << "leave " << int(leave) << ", state " << int(state));
            open(memo);
            editor->setBodyText(u("改了"));
            recorder->starting = state == State::starting;
            recorder->recording = state == State::recording;
            recorder->transcribing = state == State::transcribing;
            if (leave == Leave::save)
                editor->save();
            else
                editor->continueInInput();
            EXPECT_EQ(editor->focusError(), u("请先结束录音并等待转写完成。"));
            EXPECT_FALSE(editor->isSaving());
            EXPECT_TRUE(saves.isEmpty());
            EXPECT_TRUE(handedToComposer.isEmpty());
            EXPECT_FALSE(draftOf(memo)) << "the refused attempt writes no draft";
            editor->discardAndClose();
        }
    }
}

TEST_F(FocusEditorTest, TranscriptsJoinTheBodyAfterABlankLineAndReplaceEarlierOnes)
{
    struct Case {
        const char *body;
        const char *text;
        const char *expected;
    };
    // An empty body takes the text with no blank line before it, and an empty transcript adds
    // neither text nor blank line. The recording is listed in all three cases.
    const Case cases[] = {
        {"", "说的话", "说的话"},
        {"已有", "说的话", "已有\n\n说的话"},
        {"已有", "", "已有"},
    };
    int seqNumber = 0;
    for (const Case &c : cases) {
        // A memo of its own for each case, as the sequence number rises first: 1, 2, 3.
        const Memo memo = put(today, ++seqNumber, u(c.body));
        open(memo);
        recorder->reportError(u("旧消息"));
        recorder->transcriptReady(u("r.m4a"), transcriptOf(u(c.text)), u(c.text));
        EXPECT_EQ(editor->bodyText(), u(c.expected)) << c.body;
        EXPECT_EQ(editor->attachments(), QStringList{u("r.m4a")});
        EXPECT_EQ(editor->focusError(), std::nullopt) << "a transcript clears the status line";
        ASSERT_TRUE(draftOf(memo)) << "written at once";

        recorder->transcriptReady(u("r.m4a"), std::nullopt, QString());
        EXPECT_EQ(editor->attachments(), QStringList{u("r.m4a")}) << "never listed twice";
        EXPECT_FALSE(editor->audioTranscripts().contains(u("r.m4a"))) << "no transcript: the stale one goes";
        editor->discardAndClose();
    }
}

// On a machine without a speech model or service every transcription fails: the recording
// must be in the memo's attachments from its import on, as in the composer.
TEST_F(FocusEditorTest, ARecordingIsListedWhenImportedAndKeptWhenItsTranscriptionFails)
{
    const Memo memo = put(today, 1, u("正文"));
    open(memo);
    const QString recording = model->draftStore().ensureRecordingsDir() + QStringLiteral("/rec.m4a");
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("AUDIO");
    file.close();

    // Calls the hook that takes in a recorded file. It answers with a future, so the event loop
    // has to run until the stored name is known.
    QFuture<QString> imported = recorder->onImportFile()(recording);
    ASSERT_TRUE(QTest::qWaitFor([&] { return imported.isFinished(); }, 10000));
    const QString stored = imported.result();
    EXPECT_TRUE(inDay(stored));
    EXPECT_EQ(editor->attachments(), QStringList{stored}) << "listed before any transcript";

    // The recorder's part is played by hand: a saved draft, then a failed transcription, with
    // transcriptReady left out.
    recorder->draftSaved();
    recorder->reportError(u("录音已保存，转文字失败：没有可用的语音识别"));
    EXPECT_EQ(editor->attachments(), QStringList{stored});
    ASSERT_TRUE(draftOf(memo));
    EXPECT_EQ(draftOf(memo)->attachments, QStringList{stored}) << "the draft keeps it";

    editor->save();
    finishSaving();
    ASSERT_EQ(saves.size(), 1);
    // The kept name must reach the saved memo as well, not just the editor and its draft.
    EXPECT_EQ(saves.first().first.attachments(), QStringList{stored});
}

TEST_F(FocusEditorTest, DataMaintenancePausesTheRecordingAndWritesTheDraftAtOnce)
{
    const Memo memo = put(today, 1, u("正文"));
    open(memo);
    recorder->recording = true;
    // The path has to be set before the notification, since the draft written in answer must name
    // it.
    recorder->path = model->draftStore().ensureRecordingsDir() + QStringLiteral("/voice_r.m4a");
    NotificationCenter::shared().post(NotificationNames::zaveloDataMaintenance);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder->pauses, 1);
    const auto draft = draftOf(memo);
    ASSERT_TRUE(draft) << "written without waiting for the debounce";
    EXPECT_EQ(draft->activeRecordingPath, recorder->path);
}
