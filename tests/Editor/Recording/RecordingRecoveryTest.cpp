/*
 * Plants recording files on disk, names each one in a saved draft and lets a newly built owner
 * find it there. Two helpers, one per owner, go the same way: save the draft, build the owner,
 * wait until it has finished, read the draft back and clear it. Both boil the result down to one
 * Outcome, so a single table of files can be run against either owner. The runs share one model
 * and one recordings folder, so each must leave both as it found them.
 */
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Editor/Focus/FocusEditorFixture.h"
#include "Editor/Recording/VoiceRecordingController.h"
#include "FakeVoiceServices.h"
#include "Voice/AudioAssetTool.h"
#include "Voice/CutRecordingFixture.h"

#include <QDir>
#include <QTest>

namespace {

// A recording the process did not live to finish, as a kill -9 left it in the drafts'
// recordings folder and a draft names it, taken back by the composer and by the focus
// editor through the application's recording controller: what plays comes back as an M4A
// attachment, what does not is refused with a word, and either way the folder is emptied.
class RecordingRecoveryTest : public FocusEditorTest {
protected:
    // What an owner shows after the take-back, in a form both owners can fill. An empty
    // `pathInDraft` means either that the saved draft names no recording or that no draft is left.
    struct Outcome {
        QStringList attachments;
        std::optional<QString> notice;
        std::optional<QString> error;
        std::optional<QString> pathInDraft;
    };

    FocusEditorEnvironment::RecordingControllerFactory controllers()
    {
        // Just the recorder is faked, and no transcriber factory is given. The file work is the
        // standard one, so the planted bytes go through the real conversion.
        return [this](QObject *parent) -> RecordingController * {
            return new VoiceRecordingController(std::make_unique<FakeAudioRecorder>(), {}, timers.scheduler(),
                                                VoiceRecordingController::systemSteadyClock(),
                                                VoiceRecordingController::FileWork::standard(), parent);
        };
    }

    // The composer shown over a quick-input draft naming `path`.
    Outcome throughTheComposer(const QString &path)
    {
        DraftStore::QuickInputDraft draft;
        draft.text = QStringLiteral("录音");
        draft.selectedDate = today.startOfDay();
        draft.updatedAt = QDateTime(today, QTime(8, 0));
        draft.activeRecordingPath = path;
        model->draftStore().saveQuickInputDraft(draft);
        ComposerSeams seams;
        seams.recordingController = controllers();
        ComposerModel composer(*model, std::move(seams), timers.scheduler(), clock.clock(), background.get());
        composer.restoreQuickInputDraftIfNeeded();
        // Attachments and an error are the two ways a take-back can end, so either stops the wait.
        // A fatal assertion cannot be used in a function that returns a value; after a timeout the
        // Outcome is still built and checked by the caller.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                settle();
                return !composer.pendingAttachments().isEmpty() || composer.aiError();
            },
            30000));
        // The flush comes before the load, so that the draft read back is the one the composer
        // left and not the one saved above.
        flushDrafts();
        const std::optional<DraftStore::QuickInputDraft> saved = model->draftStore().loadQuickInputDraft();
        Outcome outcome{composer.pendingAttachments(), composer.aiStatusMessage(), composer.aiError(),
                        saved ? saved->activeRecordingPath : std::nullopt};
        // The model outlives this call, and a draft left in it would be restored by a later
        // composer.
        model->draftStore().clearQuickInputDraft();
        return outcome;
    }

    // The focus editor opened on a memo whose focus draft names `path`.
    Outcome throughTheFocusEditor(const QString &path)
    {
        const Memo memo = put(today, 1, QStringLiteral("正文"));
        DraftStore::FocusMemoDraft draft;
        draft.memoId = memo.memoId;
        draft.baseMemo = memo;
        draft.bodyText = memo.body;
        draft.activeRecordingPath = path;
        draft.updatedAt = QDateTime(today, QTime(8, 0));
        model->draftStore().saveFocusDraft(draft, today, memo.seqNumber);
        FocusEditorEnvironment withControllers = environment();
        withControllers.recordingController = controllers();
        FocusMemoEditorModel recovered(requestFor(memo), std::move(withControllers));
        recovered.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recovered.hasPendingImports(); }, 30000));
        QCoreApplication::processEvents();
        const std::optional<DraftStore::FocusMemoDraft> saved = draftOf(memo);
        Outcome outcome{recovered.attachments(), std::nullopt, recovered.focusError(),
                        saved ? saved->activeRecordingPath : std::nullopt};
        // The focus editor has one message for both good and bad news. The recovery text is moved
        // to `notice`, and as that was empty, the swap leaves `error` empty, just as the composer
        // reports it.
        if (outcome.error == QStringLiteral("已恢复上次未完成录音"))
            std::swap(outcome.notice, outcome.error);
        model->draftStore().clearFocusDraft(today, memo.seqNumber, memo.memoId);
        return outcome;
    }
};

TEST_F(RecordingRecoveryTest, WhatPlaysComesBackWhatDoesNotIsRefusedAndNothingStays)
{
    struct Left {
        const char *name;
        const char *file;
        QByteArray bytes;
        bool plays;
    };
    const std::vector<Left> lefts = {
        {"a capture killed mid-recording", "voice_A.mkv", CutRecording::capture(), true},
        {"a capture killed before its first sound", "voice_B.mkv", CutRecording::captureBeforeItsFirstSound(), false},
        {"an MPEG-4 recording killed without its index", "voice_C.m4a", CutRecording::mpeg4WithoutIndex(), false},
    };
    const std::vector<std::pair<const char *, std::function<Outcome(const QString &)>>> owners = {
        {"composer", [this](const QString &path) { return throughTheComposer(path); }},
        {"focus editor", [this](const QString &path) { return throughTheFocusEditor(path); }},
    };
    // The files are written relative to `root` but handed over as absolute paths, so this folder
    // has to be the same one as `.drafts/recordings` below.
    const QString recordings = model->draftStore().ensureRecordingsDir();
    for (const auto &[owner, takeBack] : owners) {
        for (const Left &left : lefts) {
            SCOPED_TRACE(std::string(owner) + ": " + left.name);
            root.write(QStringLiteral(".drafts/recordings/") + QLatin1String(left.file), left.bytes);
            const Outcome outcome = takeBack(recordings + QLatin1Char('/') + QLatin1String(left.file));
            if (left.plays) {
                // Fatal, because first() on an empty list must not be reached.
                ASSERT_EQ(outcome.attachments.size(), 1);
                const QString stored = outcome.attachments.first();
                EXPECT_TRUE(stored.endsWith(QStringLiteral(".m4a")));
                // The tolerance accepts 0.7 to 1.3 seconds.
                EXPECT_NEAR(AudioAssetTool::duration(model->attachmentManager().filePath(stored, today)), 1.0, 0.3)
                    << "the copy plays up to shortly before the kill";
                EXPECT_EQ(outcome.notice, QStringLiteral("已恢复上次未完成录音"));
                EXPECT_EQ(outcome.error, std::nullopt);
            } else {
                EXPECT_TRUE(outcome.attachments.isEmpty());
                EXPECT_EQ(outcome.notice, std::nullopt);
                EXPECT_EQ(outcome.error, QStringLiteral("上次未完成的录音已损坏，无法恢复"));
            }
            EXPECT_EQ(outcome.pathInDraft, std::nullopt);
            // This covers the planted file as well as an M4A made from it. The second owner is
            // given the same file names, so a leftover would also blur its runs.
            EXPECT_TRUE(QDir(recordings).isEmpty()) << QDir(recordings).entryList(QDir::Files).join(' ').toStdString();
        }
    }
}

} // namespace
