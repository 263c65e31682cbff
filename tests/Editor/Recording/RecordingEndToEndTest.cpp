#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/Recording/VoiceRecordingController.h"
#include "Voice/AudioAssetTool.h"
#include "Voice/MicrophoneFeed.h"
#include "Voice/MicrophoneRecorder.h"
#include "Voice/PocketSphinxEngine.h"
#include "Voice/SegmentedTranscriber.h"
#include "Voice/SpokenAudioFixture.h"
#include "Voice/VoiceTranscriber.h"
#include "support/DayViewModelFixture.h"
#include "support/ManualScheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <memory>
#include <optional>
#include <utility>

namespace {

// A model that knows only the sentence "hello world": the words' recognition through the
// microphone's AAC is the engine's concern, this test is about the way the text takes.
void recordingEndToEndModelFolder(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::link(SpokenAudio::acousticModel, folder + QStringLiteral("/en-us"));
    QFile dictionary(folder + QStringLiteral("/words.dict"));
    ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
    dictionary.write("hello HH AH L OW\nworld W ER L D\n");
    QFile language(folder + QStringLiteral("/words.lm"));
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write("\\data\\\nngram 1=4\nngram 2=3\n\n\\1-grams:\n-1.0 </s> 0\n-99 <s> -99\n-1.0 hello -99\n"
                   "-1.0 world -99\n\n\\2-grams:\n0 <s> hello\n0 hello world\n0 world </s>\n\n\\end\\\n");
}

// A transcriber that hands each recording to another and keeps the text it returned.
class TranscriptTap : public VoiceTranscriber {
public:
    TranscriptTap(std::unique_ptr<VoiceTranscriber> transcriber, std::shared_ptr<QStringList> texts)
        : m_transcriber(std::move(transcriber)), m_texts(std::move(texts))
    {
    }

    // The result arrives on the caller's thread, as does the text kept.
    QFuture<TranscriptionResult> transcribeWithTimeline(const QString &filePath, ProgressHandler progress) override
    {
        return m_transcriber->transcribeWithTimeline(filePath, std::move(progress))
            .then(QtFuture::Launch::Sync, [texts = m_texts](const TranscriptionResult &result) {
                texts->append(result.text);
                return result;
            });
    }
    void cancel() override { m_transcriber->cancel(); }

private:
    std::unique_ptr<VoiceTranscriber> m_transcriber;
    std::shared_ptr<QStringList> m_texts;
};

// A voice memo through the composer, for real: the microphone hears "hello world" played
// into the private sound server of scripts/with-audio-server.sh, and the local engine with
// a small test model transcribes it.
class RecordingEndToEndTest : public DayViewModelTest {
protected:
    ManualScheduler timers;
    QString modelFolder = root.filePath(QStringLiteral("model"));
    QString clip = root.filePath(QStringLiteral("clip.wav"));
    // The microphone hears the clip and silence, nothing another test plays on the server.
    std::optional<MicrophoneFeed> feed;
    std::shared_ptr<QStringList> transcripts = std::make_shared<QStringList>();
    std::unique_ptr<ComposerModel> composer;

    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("ZAVELO_TEST_AUDIO_SERVER"))
            GTEST_SKIP() << "needs scripts/with-audio-server.sh";
        feed.emplace();
        ASSERT_TRUE(feed->isConnected());
        recordingEndToEndModelFolder(modelFolder);
        // Spoken slowly with a gap between the words, in silence: through the microphone's
        // AAC the quicker speech loses "hello".
        const QString words = root.filePath(QStringLiteral("words.wav"));
        ASSERT_TRUE(SpokenAudio::runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-s"), QStringLiteral("100"),
                                                                        QStringLiteral("-g"), QStringLiteral("10"),
                                                                        QStringLiteral("-w"), words,
                                                                        QStringLiteral("hello world")}));
        ASSERT_TRUE(SpokenAudio::runTool(
            QStringLiteral("sox"), {words, clip, QStringLiteral("pad"), QStringLiteral("3"), QStringLiteral("1")}));
        ComposerSeams seams;
        seams.recordingController = [this](QObject *parent) -> RecordingController * {
            return new VoiceRecordingController(
                SpokenAudio::patientMicrophoneRecorder(),
                [this] {
                    SegmentedTranscriber::Setup setup;
                    setup.engine = std::make_unique<PocketSphinxEngine>(PocketSphinxEngine::findModel(modelFolder));
                    return std::make_unique<TranscriptTap>(std::make_unique<SegmentedTranscriber>(std::move(setup)),
                                                           transcripts);
                },
                TimerKit::mainThreadScheduler(), VoiceRecordingController::systemSteadyClock(),
                VoiceRecordingController::FileWork::standard(), parent);
        };
        composer = std::make_unique<ComposerModel>(*model, std::move(seams), timers.scheduler(), clock.clock());
    }

    void TearDown() override { composer.reset(); }

    RecordingController &recording() const { return *composer->recordingController(); }
};

TEST_F(RecordingEndToEndTest, ARecordingFinishedTwiceBecomesAnAttachmentAndItsTextEndsTheInput)
{
    composer->setInputText(QStringLiteral("今天的散步"));
    recording().openRecordingPopover();
    // Held from the press, the recording has its file once the microphone has started.
    EXPECT_TRUE(recording().isRecording());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !recording().isStartingRecording(); }, SpokenAudio::recorderAnswerMilliseconds));
    const QString recordingPath = recording().activeDraftRecordingPath().value_or(QString());
    EXPECT_TRUE(QFileInfo(recordingPath).fileName().contains(QRegularExpression(
        QStringLiteral("^voice_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.mkv$"))));
    EXPECT_EQ(QFileInfo(recordingPath).absolutePath(), QFileInfo(model->draftStore().ensureRecordingsDir()).absoluteFilePath());
    // At half volume: played at full scale the words clip in the recording.
    ASSERT_TRUE(feed->play(clip, {QStringLiteral("--volume=32768")}));

    recording().finishRecordingRequest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording().isRecordingPaused(); }, 5000));
    recording().finishRecordingRequest();
    // The stopped recording is stored by the view model's background jobs, which the fixture holds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return !recording().isTranscribing();
        },
        60000));

    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    const QString stored = composer->pendingAttachments().first();
    EXPECT_TRUE(stored.endsWith(QStringLiteral(".m4a")));
    // Its copy held and its transcription over, the recording leaves the drafts.
    const QDir recordings = QFileInfo(recordingPath).absoluteDir();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordings.isEmpty(); }, 5000)) << recordings.entryList().join(' ').toStdString();
    const QString copy = model->attachmentManager().filePath(stored, today);
    EXPECT_GT(AudioAssetTool::duration(copy), 1.0) << "the copy in the day plays";
    // The input ends with the transcript: the clip's words, and whatever the engine made of
    // the silence until the stop took effect, which the machine's pace decides.
    ASSERT_EQ(transcripts->size(), 1);
    const QString transcript = transcripts->first();
    const QStringList words = transcript.split(QRegularExpression(QStringLiteral("\\s+")));
    EXPECT_TRUE(words.contains(QStringLiteral("hello")) && words.contains(QStringLiteral("world")))
        << transcript.toStdString();
    EXPECT_EQ(composer->inputText(), QStringLiteral("今天的散步\n\n") + transcript);
    EXPECT_EQ(recording().activeDraftRecordingPath(), std::nullopt);
    timers.advance(std::chrono::seconds(5));
    DraftWriteQueue::shared().run(paths.rootPath(), [] {});
    const auto draft = model->draftStore().loadQuickInputDraft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->activeRecordingPath, std::nullopt) << "the draft no longer names the recording";
    EXPECT_EQ(draft->pendingAttachments, QStringList{stored});
    EXPECT_EQ(draft->pendingAudioTranscripts.value(stored).text, transcript);
}

} // namespace
