#include "SpokenAudioFixture.h"
#include "support/ProcessStopGuard.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "Core/Storage/ScratchClaim.h"
#include "Voice/AudioAssetTool.h"
#include "Voice/MicrophoneRecorder.h"
#include "Voice/PrivateVoiceFolder.h"
#include "Voice/RecordingFinisher.h"
#include "Voice/RecorderError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPromise>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Real recordings need the private sound server of scripts/with-audio-server.sh.
bool microphoneRecorderHasAudioServer()
{
    return qEnvironmentVariableIsSet("ZAVELO_TEST_AUDIO_SERVER");
}

template <typename T>
bool microphoneRecorderSettles(const QFuture<T> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, SpokenAudio::recorderAnswerMilliseconds);
}

template <typename T>
QString microphoneRecorderFailureOf(QFuture<T> future)
{
    if (!microphoneRecorderSettles(future))
        return QStringLiteral("(not settled)");
    try {
        future.waitForFinished();
    } catch (const ZaveloError &error) {
        return error.message();
    }
    return QString();
}

class MicrophoneRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!microphoneRecorderHasAudioServer())
            GTEST_SKIP() << "needs scripts/with-audio-server.sh";
        ASSERT_TRUE(SpokenAudio::speak(QStringLiteral("hello world"), clip));
    }

    // Plays the clip into the server's speaker, whose sound the default input hears.
    bool play() { return SpokenAudio::runTool(QStringLiteral("paplay"), {clip}); }

    QString start(const std::optional<QString> &folder)
    {
        auto future = recorder.startRecording(folder);
        EXPECT_TRUE(microphoneRecorderSettles(future));
        return future.result();
    }

    TempRoot root;
    const QString clip = root.filePath(QStringLiteral("clip.wav"));
    std::unique_ptr<MicrophoneRecorder> ownedRecorder = SpokenAudio::patientMicrophoneRecorder();
    MicrophoneRecorder &recorder = *ownedRecorder;
};

TEST_F(MicrophoneRecorderTest, RecordsOpusInMatroskaWithoutThePausedTime)
{
    const QString folder = root.filePath(QStringLiteral("drafts/recordings"));
    QElapsedTimer clock;
    const QString path = start(folder);
    clock.start();
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QRegularExpression(
        QStringLiteral("^voice_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.mkv$"))));
    EXPECT_EQ(QFileInfo(path).path(), folder);
    EXPECT_TRUE(recorder.isHoldingRecording());
    // A second start is refused and leaves the first recording running.
    EXPECT_EQ(microphoneRecorderFailureOf(recorder.startRecording(folder)), QStringLiteral("已在录音中"));

    ASSERT_TRUE(play());
    recorder.pauseRecording().waitForFinished();
    double recorded = clock.restart() / 1000.0;
    ASSERT_TRUE(play());
    EXPECT_EQ(microphoneRecorderFailureOf(recorder.resumeRecording()), QString());
    clock.restart();
    ASSERT_TRUE(play());
    auto stopped = recorder.stopRecording();
    recorded += clock.elapsed() / 1000.0;
    ASSERT_TRUE(microphoneRecorderSettles(stopped));
    EXPECT_EQ(stopped.result(), path);
    EXPECT_FALSE(recorder.isHoldingRecording());

    EXPECT_NEAR(AudioAssetTool::duration(path), recorded, 0.3);
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_name:format=format_name",
                                            "-of", "default=noprint_wrappers=1:nokey=1", path});
    probe.waitForFinished();
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"opus", "matroska,webm"}));

    // The next recording is a new file in the same folder.
    const QString second = start(folder);
    EXPECT_NE(second, path);
    EXPECT_EQ(QFileInfo(second).path(), folder);
    EXPECT_TRUE(microphoneRecorderSettles(recorder.cancelRecording()));
}

TEST_F(MicrophoneRecorderTest, CancelDeletesTheFileAndIdleCallsFail)
{
    for (const auto &call : QList<std::function<QString()>>{
             [this] { return microphoneRecorderFailureOf(recorder.pauseRecording()); },
             [this] { return microphoneRecorderFailureOf(recorder.resumeRecording()); },
             [this] { return microphoneRecorderFailureOf(recorder.stopRecording()); },
         })
        EXPECT_EQ(call(), QStringLiteral("未在录音"));
    EXPECT_EQ(microphoneRecorderFailureOf(recorder.cancelRecording()), QString());

    // Without a folder the recording goes to the user's private voice folder.
    const QString path = start(std::nullopt);
    EXPECT_EQ(QFileInfo(path).path(), PrivateVoiceFolder::standard().path());
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto cancelled = recorder.cancelRecording();
    ASSERT_TRUE(microphoneRecorderSettles(cancelled));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(recorder.isHoldingRecording());
}

// The owner gone (an editor closed, the window torn down at quit): a recording is stopped
// with its file kept for the owner's draft, a start under way is dropped with its file.
TEST_F(MicrophoneRecorderTest, WindingDownKeepsARecordingAndDropsAStart)
{
    const QString folder = root.filePath(QStringLiteral("recordings"));
    const QString path = start(folder);
    ASSERT_TRUE(play());
    ASSERT_TRUE(microphoneRecorderSettles(recorder.windDown()));
    EXPECT_TRUE(recorder.isIdle());
    EXPECT_GT(AudioAssetTool::duration(RecordingFinisher::finish(path).value_or(QString())), 0.5);
    RecordingFinisher::discard(path);

    auto started = recorder.startRecording(folder);
    EXPECT_FALSE(recorder.isIdle());
    ASSERT_TRUE(microphoneRecorderSettles(recorder.windDown()));
    EXPECT_TRUE(started.isCanceled());
    EXPECT_TRUE(recorder.isIdle());
    EXPECT_TRUE(QDir(folder).isEmpty()) << QDir(folder).entryList().join(' ').toStdString();
}

// The quit asked for (SIGTERM, Ctrl+Q), the window is torn down before the recorder winds
// down: nothing heard after the request is kept. A recording's file ends at the request and
// is still finished at the wind-down, for the next start to take back; a start that hears
// its first sound only after the request ends cancelled, leaving no file.
TEST_F(MicrophoneRecorderTest, NothingHeardAfterTheQuitRequestIsKept)
{
    // A low tone before the request and a high one after it tell what was kept by the file's
    // sound, not by its length, which a busy machine stretches. The low tone fades out before
    // the request, as a tone cut off mid-way would click across every pitch.
    const QString before = root.filePath(QStringLiteral("before.wav"));
    const QString after = root.filePath(QStringLiteral("after.wav"));
    ASSERT_TRUE(SpokenAudio::runTool(QStringLiteral("sox"),
                                     {"-n", "-r", "44100", "-c", "1", before, "synth", "1", "sine", "200", "fade",
                                      "0.1", "1", "0.3", "pad", "0", "0.5"}));
    ASSERT_TRUE(SpokenAudio::runTool(QStringLiteral("sox"),
                                     {"-n", "-r", "44100", "-c", "1", after, "synth", "1.5", "sine", "4000"}));
    const ProcessStopGuard quits;
    const QString folder = root.filePath(QStringLiteral("recordings"));
    const QString path = start(folder);
    ASSERT_TRUE(SpokenAudio::runTool(QStringLiteral("paplay"), {before}));
    ProcessStop::shared().request();
    ASSERT_TRUE(SpokenAudio::runTool(QStringLiteral("paplay"), {after}));
    ASSERT_TRUE(microphoneRecorderSettles(recorder.windDown()));
    // The next start reads it; the stop request would end the reading programs.
    ProcessStop::shared().withdraw();
    EXPECT_GT(SpokenAudio::peakDecibels(path, QStringLiteral("lowpass=f=400")).value_or(-100), -30)
        << "what was heard before the request is kept";
    // Silence measures about -80 dB here, the high tone about 0 dB.
    EXPECT_LT(SpokenAudio::peakDecibels(path, QStringLiteral("highpass=f=2500,highpass=f=2500")).value_or(0), -50)
        << "something heard after the request is kept";
    EXPECT_GT(AudioAssetTool::duration(RecordingFinisher::finish(path).value_or(QString())), 0.5);
    RecordingFinisher::discard(path);

    auto started = recorder.startRecording(folder);
    ProcessStop::shared().request();
    ASSERT_TRUE(microphoneRecorderSettles(started));
    EXPECT_TRUE(started.isCanceled());
    ASSERT_TRUE(microphoneRecorderSettles(recorder.windDown()));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << QDir(folder).entryList().join(' ').toStdString();
}

// The removal of recordings no draft names spares claimed ones: a capture is claimed
// whenever its file is there, until it is deleted or its path handed over at stop.
TEST_F(MicrophoneRecorderTest, ACaptureIsClaimedWhileItsFileIsTheRecordersOwn)
{
    const QString folder = root.filePath(QStringLiteral("recordings"));
    QDir().mkpath(folder);
    QStringList unclaimed;
    // Handed over, a file is its caller's.
    QStringList handedOver;
    const auto look = [&] {
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            if (!ScratchClaim::isClaimed(name) && !handedOver.contains(name) && !unclaimed.contains(name))
                unclaimed.append(name);
    };
    // The file seen as soon as it is made, and at every turn of the loop.
    QFileSystemWatcher watcher({folder});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, look);
    const auto settles = [&](const auto &future) {
        return QTest::qWaitFor(
            [&] {
                look();
                return future.isFinished();
            },
            SpokenAudio::recorderAnswerMilliseconds);
    };
    struct Case {
        const char *name;
        bool stopped;
    };
    for (const Case &c : {Case{"handed over at stop", true}, Case{"deleted at cancel", false}}) {
        SCOPED_TRACE(c.name);
        auto started = recorder.startRecording(folder);
        ASSERT_TRUE(settles(started));
        const QString name = QFileInfo(started.result()).fileName();
        EXPECT_TRUE(ScratchClaim::isClaimed(name));
        if (c.stopped) {
            auto stopped = recorder.stopRecording().then(QtFuture::Launch::Sync, [&](const QString &path) {
                handedOver.append(QFileInfo(path).fileName());
                return path;
            });
            ASSERT_TRUE(settles(stopped));
            EXPECT_TRUE(QFileInfo::exists(stopped.result()));
            RecordingFinisher::discard(stopped.result());
        } else {
            auto cancelled = recorder.cancelRecording();
            ASSERT_TRUE(settles(cancelled));
            EXPECT_FALSE(QFileInfo::exists(started.result()));
        }
        EXPECT_FALSE(ScratchClaim::isClaimed(name));
        EXPECT_EQ(unclaimed, QStringList{}) << "a file of the recorder's was seen unclaimed";
    }
}

// Qt's capture now and then stays silent although it claims to record, for good and at times
// several in a row: an attempt that hears nothing in time is dropped with its file, and a
// fresh capture is given the same time. Here the first attempts are made to run out at once;
// a real capture may stay silent too (on a busy machine more often), and is replaced in turn.
TEST_F(MicrophoneRecorderTest, ASilentStartIsTriedAgainOnAFreshCapture)
{
    for (const int silent : {1, 3}) {
        SCOPED_TRACE(silent);
        // The first waits for sound run out at once, before any sound can have come.
        const MicrophoneRecorder::Timeouts timeouts = SpokenAudio::patientTimeouts();
        QList<std::chrono::milliseconds> startWaits;
        const TimerKit::Scheduler timers = TimerKit::mainThreadScheduler();
        MicrophoneRecorder retrying(
            nullptr, timeouts, [&](QObject *context, std::chrono::milliseconds delay, std::function<void()> action) {
                if (delay == timeouts.stop)
                    return timers(context, delay, std::move(action));
                startWaits.append(delay);
                return timers(context, startWaits.size() <= silent ? std::chrono::milliseconds(0) : delay,
                              std::move(action));
            });
        const QString folder = root.filePath(QStringLiteral("recordings-%1").arg(silent));
        auto started = retrying.startRecording(folder);
        ASSERT_EQ(microphoneRecorderFailureOf(started), QString());
        EXPECT_GT(startWaits.size(), silent) << "a silent attempt was not followed by a fresh one";
        EXPECT_EQ(startWaits, QList<std::chrono::milliseconds>(startWaits.size(), timeouts.start))
            << "every attempt waits the same time";
        const QStringList held{QFileInfo(started.result()).fileName()};
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(folder).entryList(QDir::Files) == held; },
                                    SpokenAudio::recorderAnswerMilliseconds))
            << "the silent attempts leave no file once Qt has stopped them";
        EXPECT_TRUE(retrying.isHoldingRecording());
        EXPECT_TRUE(microphoneRecorderSettles(retrying.cancelRecording()));
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    }
}

// A start waits for Qt Multimedia to be ready without touching it: a cancel or wind-down
// meanwhile (a quit) ends it at once, leaving neither a file nor a claim, and the readiness
// arriving later starts nothing.
TEST(MicrophoneRecorderFrameworkTest, AStartWaitingForTheFrameworkEndsAtOnce)
{
    for (const bool windDown : {false, true}) {
        SCOPED_TRACE(windDown ? "wind-down" : "cancel");
        TempRoot root;
        const QString folder = root.filePath(QStringLiteral("recordings"));
        QPromise<void> framework;
        framework.start();
        MicrophoneRecorder recorder(nullptr, SpokenAudio::patientTimeouts(), TimerKit::mainThreadScheduler(),
                                    [&] { return framework.future(); });
        auto started = recorder.startRecording(folder);
        QCoreApplication::processEvents();
        EXPECT_FALSE(started.isFinished());
        EXPECT_FALSE(recorder.isIdle());
        EXPECT_FALSE(recorder.isHoldingRecording());
        EXPECT_EQ(microphoneRecorderFailureOf(recorder.startRecording(folder)), QStringLiteral("已在录音中"));

        auto ended = windDown ? recorder.windDown() : recorder.cancelRecording();
        EXPECT_TRUE(ended.isFinished());
        EXPECT_TRUE(started.isCanceled());
        EXPECT_TRUE(recorder.isIdle());
        framework.finish();
        QCoreApplication::processEvents();
        EXPECT_TRUE(recorder.isIdle()) << "the readiness starts nothing";
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(ScratchClaim::isAnyClaimed(QStringLiteral("voice_")));
    }
}

// Run in a child process whose sound server does not exist (see the next test).
TEST(MicrophoneRecorderWithoutServerTest, DISABLED_StartFailsToSetUp)
{
    TempRoot root;
    MicrophoneRecorder recorder;
    const QString message = microphoneRecorderFailureOf(recorder.startRecording(root.path()));
    EXPECT_TRUE(message.startsWith(QStringLiteral("录音初始化失败: "))) << message.toStdString();
    EXPECT_FALSE(recorder.isHoldingRecording());
    EXPECT_TRUE(QDir(root.path()).isEmpty());
}

TEST(MicrophoneRecorderWithoutServerTest, StartWithNoSoundServerFailsToSetUp)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/zavelo-no-server"));
    environment.remove(QStringLiteral("ZAVELO_TEST_AUDIO_SERVER"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=MicrophoneRecorderWithoutServerTest.DISABLED_StartFailsToSetUp")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
