/*
 * Checks how the focus editor plays a memo's audio files: starting, following the position,
 * stopping, seeking and failing to load. The first five tests drive a scripted engine and a
 * virtual clock: a toggle or seek asks for a load, finishLoading completes it, and timers.advance
 * lets the editor notice what the test wrote into the playback. The last test gives the editor the
 * platform player and the main thread's timers, and waits in real time for generated silent files
 * to end. A load has to be completed before its playback can be checked.
 */
#include "Editor/Focus/FocusEditorFixture.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

class FocusEditorPlaybackTest : public FocusEditorTest {
protected:
    void SetUp() override { open(StorageTestKit::memo(1, u("正文"), {u("a.m4a"), u("b.wav")})); }
};

TEST_F(FocusEditorPlaybackTest, PlaysFollowsThePositionAndEndsStoppedAtTheStart)
{
    editor->toggleAudio(u("a.m4a"));
    EXPECT_EQ(editor->playingAudio(), std::nullopt) << "nothing changes before the file has loaded";
    audio.finishLoading();
    EXPECT_EQ(editor->playingAudio(), u("a.m4a"));
    auto a = audio.last();
    EXPECT_TRUE(a->playing);

    // The scripted file lasts 10 s, so 7.5 s is a fraction of 0.75; the time text drops the half
    // second and shows 0:07.
    a->position = 7.5;
    timers.advance(100ms);
    EXPECT_DOUBLE_EQ(editor->audioProgress(), 0.75);
    EXPECT_EQ(editor->audioTimeText(), u("0:07 / 0:10"));

    a->position = a->duration;
    a->playing = false; // played to the end
    // The end is noticed at the next tick: a playback found no longer playing is rewound to 0 and
    // its timer ends.
    timers.advance(100ms);
    EXPECT_EQ(editor->playingAudio(), std::nullopt);
    EXPECT_DOUBLE_EQ(editor->audioProgress(), 0);
    EXPECT_EQ(a->position, 0);
    EXPECT_EQ(timers.pendingCount(), 0) << "the timer runs only while playing";
}

TEST_F(FocusEditorPlaybackTest, PausingThenPlayingAgainStartsTheFileAnew)
{
    editor->toggleAudio(u("a.m4a"));
    audio.finishLoading();
    audio.last()->position = 4;
    editor->toggleAudio(u("a.m4a"));
    EXPECT_EQ(editor->playingAudio(), std::nullopt);
    EXPECT_FALSE(audio.last()->playing);
    // Pausing gives up the loaded playback, so starting again needs another finishLoading; two
    // playbacks and position 0 show that the 4 s were not resumed.
    editor->toggleAudio(u("a.m4a"));
    audio.finishLoading();
    EXPECT_EQ(audio.playbacks().size(), 2u);
    EXPECT_EQ(audio.last()->position, 0);
    EXPECT_TRUE(audio.last()->playing);
}

TEST_F(FocusEditorPlaybackTest, AFileThatFailsToLoadChangesNothingButTheStatusLine)
{
    editor->toggleAudio(u("a.m4a"));
    audio.finishLoading();
    // The failure is registered under the full path and before the seek, because the seek is what
    // asks for the load. The running file is given up only once its successor has loaded, so a.m4a
    // plays on.
    audio.failFile(*editor->attachmentFilePath(u("b.wav")), u("Internal data stream error."));
    editor->seekAudio(0.5, u("b.wav"), true);
    audio.finishLoading();
    EXPECT_EQ(editor->focusError(), u("Internal data stream error."));
    EXPECT_EQ(editor->playingAudio(), u("a.m4a"));
    EXPECT_TRUE(audio.last()->playing);
}

TEST_F(FocusEditorPlaybackTest, SeekingAnotherFileLoadsItAndPlaysFromThatPoint)
{
    editor->toggleAudio(u("a.m4a"));
    audio.finishLoading();
    const auto a = audio.last();
    // 1.7 is cut to 1, and 1 × 10 s gives 10. The later 0.25 gives 2.5 s in the same playback.
    editor->seekAudio(1.7, u("b.wav"), true);
    audio.finishLoading();
    EXPECT_FALSE(a->alive) << "one player for all rows";
    EXPECT_EQ(editor->playingAudio(), u("b.wav"));
    EXPECT_DOUBLE_EQ(audio.last()->position, 10) << "the fraction is clamped";
    editor->seekAudio(0.25, u("b.wav"), false);
    EXPECT_DOUBLE_EQ(audio.last()->position, 2.5);
    EXPECT_EQ(audio.playbacks().size(), 2u) << "the playing file is not loaded again";
}

TEST_F(FocusEditorPlaybackTest, TheStopNotificationResetsEverything)
{
    editor->toggleAudio(u("a.m4a"));
    audio.finishLoading();
    audio.last()->position = 3;
    timers.advance(100ms);
    NotificationCenter::shared().post(NotificationNames::stopZaveloAudioPlayback);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->playingAudio(), std::nullopt);
    EXPECT_EQ(editor->audioTimeText(), u("0:00 / 0:00"));
    EXPECT_EQ(audio.aliveCount(), 0);
}

namespace {
// 0.3 s of 8 kHz mono 16-bit silence.
QByteArray silentWav()
{
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 bytes = 2400 * 2;
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own 8-byte head: 36 bytes of headers after it plus 4800 of
    // samples make 4836.
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    // PCM, one channel; 8000 samples of 2 bytes give 16000 bytes a second, and 2400 samples last
    // 0.3 s.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    // Appended past the stream, which is not used again: its own write position still stands
    // before the samples.
    wav.append(QByteArray(bytes, '\0'));
    return wav;
}

// 0.3 s of silence in AAC, 44.1 kHz mono, as the recorder stores it; empty when ffmpeg
// fails. Silent, as the wav is: the tests' sound server feeds what is played to the
// microphone, which a recording test may be listening to at the same time.
QByteArray silentM4a()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("silence.m4a"));
    if (QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t",
                           "0.3", "-c:a", "aac", "-f", "ipod", "-y", path})
        != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The platform player stops an AAC file a little before the length it reports: its end
// counts as the end all the same.
TEST_F(FocusEditorTest, ARealRecordingPlaysToItsEndAndItsRowStopsAtTheStart)
{
    const struct {
        QString name;
        QByteArray bytes;
    } cases[] = {
        {u("silence.wav"), silentWav()},
        {u("silence.m4a"), silentM4a()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_FALSE(c.bytes.isEmpty());
        FocusEditorEnvironment real = environment();
        real.playbackEngine = nullptr; // the platform player
        real.scheduler = TimerKit::mainThreadScheduler();
        editor = std::make_unique<FocusMemoEditorModel>(
            requestFor(StorageTestKit::memo(1, u("正文"), {dayFile(c.name, c.bytes)})), std::move(real));
        editor->toggleAudio(c.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->playingAudio() == c.name; }, 10000))
            << editor->focusError().value_or(QString()).toStdString();
        EXPECT_NEAR(editor->audioDuration(), 0.3, 0.05);
        // Nothing here presses stop. The wait runs the event loop in real time, and an empty
        // playingAudio is how the end shows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->playingAudio(); }, 10000));
        EXPECT_EQ(editor->audioProgress(), 0);
        EXPECT_EQ(editor->audioCurrentTime(), 0);
        EXPECT_EQ(editor->focusError(), std::nullopt);
        editor.reset();
    }
}
