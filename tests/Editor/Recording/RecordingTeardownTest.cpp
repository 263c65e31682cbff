#include "Editor/Card/MemoCardSheet.h"
#include "Editor/Focus/FocusEditorFixture.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/Recording/VoiceRecordingController.h"
#include "FakeVoiceServices.h"
#include "Voice/RecorderHandOff.h"

#include <QDir>
#include <QTest>
#include <QWidget>

namespace {

// The focus editor in a card's sheet over the window, torn down while it records as a quit
// (SIGTERM, the quit command, the window closed) tears down the window: the card's sheet
// lets go of the dialog, a deletion queued for the event loop, and the window then deletes
// the dialog with its model and recording controller. Qt's recorder turns the event loop to
// finish its file when it is stopped or destroyed mid-recording; inside that teardown the
// queued deletion would delete the dialog a second time.
class RecordingTeardownTest : public FocusEditorTest {
protected:
    QStringList recorderCalls;
    bool recorderGone = false;

    FocusEditorEnvironment recordingEnvironment(bool holdStart)
    {
        FocusEditorEnvironment result = environment();
        result.recordingController = [this, holdStart](QObject *parent) -> RecordingController * {
            auto fakeRecorder = std::make_unique<FakeAudioRecorder>();
            fakeRecorder->stopTurnsEventLoop = true;
            fakeRecorder->holdNextStart = holdStart;
            fakeRecorder->whenDestroyed = [this](const QStringList &calls) {
                recorderCalls = calls;
                recorderGone = true;
            };
            return new VoiceRecordingController(std::move(fakeRecorder), {}, timers.scheduler(),
                                                VoiceRecordingController::systemSteadyClock(),
                                                VoiceRecordingController::FileWork::standard(), parent);
        };
        return result;
    }
};

TEST_F(RecordingTeardownTest, ATeardownMidRecordingStopsTheRecordingAfterwardsForTheNextStart)
{
    struct Case {
        const char *name;
        bool startAnswered;
        // "放弃修改" before the teardown.
        bool discarded;
        QStringList calls;
        bool fileKept;
    };
    const std::vector<Case> cases = {
        {"recording", true, false, {"start", "wind down", "stop"}, true},
        {"start still waiting for the microphone", false, false, {"start", "wind down", "cancel"}, false},
        {"recording discarded", true, true, {"start", "cancel"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorderCalls.clear();
        recorderGone = false;
        const Memo memo = put(today, 1, QStringLiteral("正文"));
        auto window = std::make_unique<QWidget>();
        auto sheet = std::make_unique<MemoCardSheet>();
        FocusMemoEditorDialog *dialog = nullptr;
        sheet->open(window.get(), [&](QWidget *parent) {
            return dialog = new FocusMemoEditorDialog(requestFor(memo), recordingEnvironment(!c.startAnswered), {},
                                                      parent);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 10000));
        RecordingController &recording = *dialog->model().recordingController();
        recording.openRecordingPopover();
        ASSERT_TRUE(recording.isRecording());
        ASSERT_EQ(recording.isStartingRecording(), !c.startAnswered);
        const std::optional<QString> path = recording.activeDraftRecordingPath();
        if (c.discarded)
            dialog->model().discardAndClose();

        sheet.reset();
        window.reset();
        EXPECT_EQ(recorderGone, c.discarded) << "the teardown leaves a recorder that is not idle alone";

        RecorderHandOff::shared().finishAll();
        EXPECT_TRUE(recorderGone);
        EXPECT_EQ(recorderCalls, c.calls);
        const QDir recordings(model->draftStore().recordingsDir());
        if (c.fileKept) {
            ASSERT_TRUE(path);
            EXPECT_EQ(recordings.entryList(QDir::Files), QStringList{QFileInfo(*path).fileName()});
            const std::optional<DraftStore::FocusMemoDraft> draft = draftOf(memo);
            ASSERT_TRUE(draft) << "the next start takes the recording back from the draft";
            EXPECT_EQ(draft->activeRecordingPath, path);
        } else {
            EXPECT_TRUE(recordings.isEmpty()) << "nothing is left that no draft names";
            EXPECT_EQ(draftOf(memo), std::nullopt);
        }
        model->draftStore().clearFocusDraft(today, memo.seqNumber, memo.memoId);
        QDir(model->draftStore().recordingsDir()).removeRecursively();
    }
}

} // namespace
