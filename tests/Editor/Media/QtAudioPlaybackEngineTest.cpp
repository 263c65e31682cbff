#include "Editor/Media/QtAudioPlaybackEngine.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "support/TempRoot.h"

#include <QDataStream>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A mono 16-bit PCM WAV of `seconds` of a quiet tone.
QByteArray wavOf(double seconds)
{
    const int rate = 8000;
    const int samples = int(rate * seconds);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        out << qint16((i / 10 % 2) ? 800 : -800);
    return data;
}

struct Answer {
    int calls = 0;
    std::unique_ptr<AudioPlayback> playback;
    QString error;
};

AudioPlaybackEngine::Opened recordInto(Answer &answer)
{
    return [&answer](std::unique_ptr<AudioPlayback> playback, const QString &error) {
        ++answer.calls;
        answer.playback = std::move(playback);
        answer.error = error;
    };
}

} // namespace

TEST(QtAudioPlaybackEngineTest, AFileThatCannotBePlayedGetsOneClearReasonLater)
{
    TempRoot root;
    root.write(QStringLiteral("empty.wav"), QByteArray());
    root.write(QStringLiteral("folder.wav/inside"), QByteArray("x"));
    root.write(QStringLiteral("notes.mp3"), QByteArray("plain text, not a stream of any known type\n").repeated(40));
    const struct {
        const char *name;
        const char *reason; // empty: any reason the player gives
    } cases[] = {
        {"missing.wav", "文件不存在"},
        {"folder.wav", "不是音频文件"},
        {"empty.wav", "文件是空的"},
        {"notes.mp3", ""},
    };
    QObject context;
    for (const auto &c : cases) {
        Answer answer;
        QtAudioPlaybackEngine engine;
        engine.open(root.filePath(QString::fromUtf8(c.name)), &context, recordInto(answer));
        EXPECT_EQ(answer.calls, 0) << c.name << ": answered before returning";
        QTRY_VERIFY_WITH_TIMEOUT(answer.calls > 0, 10000);
        EXPECT_EQ(answer.calls, 1) << c.name;
        EXPECT_FALSE(answer.playback) << c.name;
        if (*c.reason) {
            EXPECT_EQ(answer.error, QString::fromUtf8(c.reason)) << c.name;
        } else {
            EXPECT_FALSE(answer.error.isEmpty()) << c.name;
        }
    }
}

TEST(QtAudioPlaybackEngineTest, AGeneratedWavLoadsWithItsLengthAndPlaysToItsEndThroughThePlayerModel)
{
    TempRoot root;
    root.write(QStringLiteral("tone.wav"), wavOf(0.6));
    const QString path = root.filePath(QStringLiteral("tone.wav"));
    QtAudioPlaybackEngine engine;
    AudioPlayerViewModel player(TimerKit::mainThreadScheduler(), &engine);
    QStringList errors;
    player.onError = [&errors](const QString &message) { errors.append(message); };

    player.play(path, QStringLiteral("tone.wav"));
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
    EXPECT_NEAR(player.duration(), 0.6, 0.05);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
    EXPECT_EQ(player.activeFilename(), QStringLiteral("tone.wav"));
    EXPECT_EQ(player.currentTime(), 0) << "rewound at the end";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST(QtAudioPlaybackEngineTest, NoAnswerReachesAContextThatIsGone)
{
    TempRoot root;
    root.write(QStringLiteral("tone.wav"), wavOf(0.2));
    Answer missing, loading;
    QtAudioPlaybackEngine engine;
    {
        QObject context;
        engine.open(root.filePath(QStringLiteral("gone.wav")), &context, recordInto(missing));
        engine.open(root.filePath(QStringLiteral("tone.wav")), &context, recordInto(loading));
    }
    // A later load on a living context is answered; the two before it, whose context went, never are.
    QObject living;
    Answer later;
    engine.open(root.filePath(QStringLiteral("tone.wav")), &living, recordInto(later));
    QTRY_VERIFY_WITH_TIMEOUT(later.calls > 0, 10000);
    EXPECT_EQ(missing.calls, 0);
    EXPECT_EQ(loading.calls, 0);
}
