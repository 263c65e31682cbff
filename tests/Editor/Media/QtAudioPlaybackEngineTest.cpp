/*
 * Runs the audio engine on real files in a temporary folder and waits in the event loop for its
 * answers. Where a test opens a file directly, it passes a context object and a callback that
 * records into an Answer, which counts the calls and keeps the playback or the error. The tests go
 * through refused files, a generated tone played to its end through the player model, and loads
 * whose context is destroyed before they are answered.
 */
#include "Editor/Media/QtAudioPlaybackEngine.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/ReadLimits.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "support/TempRoot.h"

#include <QDataStream>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A mono 16-bit PCM WAV of `seconds` of a quiet tone.
QByteArray wavOf(double seconds)
{
    const int rate = 8000;
    const int samples = int(rate * seconds);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while WAV fields are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData() adds no length prefix, which the header could not contain.
    out.writeRawData("RIFF", 4);
    // The size leaves out the first 8 of the 44 header bytes, hence 36. For 1.2 seconds there are
    // 9600 samples, so 19200 data bytes and 19236 here.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    // The sign flips every 10 samples, so a period is 20 samples: 400 Hz at a rate of 8000.
    for (int i = 0; i < samples; ++i)
        out << qint16((i / 10 % 2) ? 800 : -800);
    return data;
}

struct Answer {
    int calls = 0;
    std::unique_ptr<AudioPlayback> playback;
    QString error;
};

// The callback keeps a reference, so the Answer must outlive any call to it.
AudioPlaybackEngine::Opened recordInto(Answer &answer)
{
    return [&answer](std::unique_ptr<AudioPlayback> playback, const QString &error) {
        ++answer.calls;
        answer.playback = std::move(playback);
        answer.error = error;
    };
}

} // namespace

// A pipe named like a recording would hold the player until some writer came, and a file past
// what a media file may hold is not read: both are refused before the player sees them.
TEST(QtAudioPlaybackEngineTest, AFileThatCannotBePlayedGetsOneClearReasonLater)
{
    TempRoot root;
    root.write(QStringLiteral("empty.wav"), QByteArray());
    // Writing a file inside it makes folder.wav a directory.
    root.write(QStringLiteral("folder.wav/inside"), QByteArray("x"));
    root.write(QStringLiteral("notes.mp3"), QByteArray("plain text, not a stream of any known type\n").repeated(40));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("pipe.m4a"))).constData(), 0600), 0);
    root.write(QStringLiteral("huge.wav"), wavOf(0.2));
    // The content is a valid WAV grown to one byte past the limit, so its size is the only ground
    // for refusing it.
    ASSERT_TRUE(QFile::resize(root.filePath(QStringLiteral("huge.wav")), ReadLimits::media + 1));
    const QString tooLarge =
        FileError::tooLarge(root.filePath(QStringLiteral("huge.wav")), ReadLimits::media).message();
    const struct {
        const char *name;
        QString reason; // empty: any reason the player gives
    } cases[] = {
        {"missing.wav", QStringLiteral("文件不存在")},
        {"folder.wav", QStringLiteral("不是音频文件")},
        {"pipe.m4a", QStringLiteral("不是音频文件")},
        {"empty.wav", QStringLiteral("文件是空的")},
        {"huge.wav", tooLarge},
        {"notes.mp3", {}},
    };
    QObject context;
    for (const auto &c : cases) {
        Answer answer;
        // Declared after the Answer, so the engine is destroyed first and the callback's reference
        // stays valid.
        QtAudioPlaybackEngine engine;
        engine.open(root.filePath(QString::fromUtf8(c.name)), &context, recordInto(answer));
        // Even a refusal that needs no decoding must come through the event loop, so a caller can
        // finish its own setup first.
        EXPECT_EQ(answer.calls, 0) << c.name << ": answered before returning";
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.calls > 0; }, 10000)) << c.name;
        EXPECT_EQ(answer.calls, 1) << c.name;
        EXPECT_FALSE(answer.playback) << c.name;
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(answer.error, c.reason) << c.name;
        } else {
            EXPECT_FALSE(answer.error.isEmpty()) << c.name;
        }
    }
}

// The player reads the file the gate opened: its length, a seek and its end all come from it.
TEST(QtAudioPlaybackEngineTest, AGeneratedWavLoadsWithItsLengthSeeksAndPlaysToItsEndThroughThePlayerModel)
{
    TempRoot root;
    root.write(QStringLiteral("tone.wav"), wavOf(1.2));
    const QString path = root.filePath(QStringLiteral("tone.wav"));
    QtAudioPlaybackEngine engine;
    // The model holds a pointer to the engine and is therefore declared after it.
    AudioPlayerViewModel player(TimerKit::mainThreadScheduler(), &engine);
    QStringList errors;
    player.onError = [&errors](const QString &message) { errors.append(message); };

    player.play(path, QStringLiteral("tone.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPlaying(); }, 10000));
    EXPECT_NEAR(player.duration(), 1.2, 0.05);
    // Pauses, so that the position read after the seek does not move with playback.
    player.toggle(path, QStringLiteral("tone.wav"));
    ASSERT_FALSE(player.isPlaying());
    player.seek(0.75, path, QStringLiteral("tone.wav"), false);
    // The seek takes a fraction of the length: 0.75 of 1.2 seconds is 0.9.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player.currentTime() - 0.9) < 0.1; }, 10000));
    player.toggle(path, QStringLiteral("tone.wav"));
    // Resumed at about 0.9, the tone has some 0.3 seconds left and stops by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 10000));
    EXPECT_EQ(player.activeFilename(), QStringLiteral("tone.wav"));
    EXPECT_EQ(player.currentTime(), 0) << "rewound at the end";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST(QtAudioPlaybackEngineTest, NoAnswerReachesAContextThatIsGone)
{
    TempRoot root;
    root.write(QStringLiteral("tone.wav"), wavOf(0.2));
    // Declared outside the block so that a wrongly delivered answer would still be counted in a
    // living object.
    Answer missing, loading;
    QtAudioPlaybackEngine engine;
    {
        // The event loop does not run inside this block, so the context is gone before either
        // answer can be delivered.
        QObject context;
        engine.open(root.filePath(QStringLiteral("gone.wav")), &context, recordInto(missing));
        engine.open(root.filePath(QStringLiteral("tone.wav")), &context, recordInto(loading));
    }
    // A later load on a living context is answered; the two before it, whose context went, never are.
    QObject living;
    Answer later;
    engine.open(root.filePath(QStringLiteral("tone.wav")), &living, recordInto(later));
    // Waiting for this later load also gives the two earlier answers time to turn up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.calls > 0; }, 10000));
    EXPECT_EQ(missing.calls, 0);
    EXPECT_EQ(loading.calls, 0);
}
