/*
 * Checks audio measuring, cutting, converting and decoding by running real programs on files made
 * in a temporary folder for each test. Tones come from sox, the tool under test produces or
 * measures files, and ffprobe gives a second opinion on the resulting stream. Further tests cover
 * failing input, a stop request, the death of the whole process and text files posing as
 * recordings. The process test takes two halves: a disabled test is started as a separate process,
 * which is then killed while its converter runs. The last test needs no program and compares
 * leading bytes with the demuxer they select.
 */
#include "SpokenAudioFixture.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "support/ProcessEndWatch.h"
#include "support/ProcessStopGuard.h"
#include "Voice/AudioContainer.h"
#include "support/QtTestPrinters.h"
#include "support/StandInParent.h"
#include "support/TempRoot.h"
#include "support/ToneRecording.h"
#include "Voice/AudioAssetTool.h"

#include <QFile>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// "codec_name,sample_rate,channels" of the file's audio stream.
QString audioAssetToolStreamOf(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                            "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", path});
    // Neither a failed start nor an error exit is checked here: both leave the output empty, so
    // the comparison in the caller fails.
    probe.waitForFinished();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(AudioAssetToolTest, MeasuresCutsAndConvertsFilesWhoseNamesLookLikeOptions)
{
    TempRoot root;
    // A name that reads as an option, a protocol and a pipe if handed over as is.
    const QString source = root.filePath("-i concat:a|b.wav");
    // The source is stereo at 22050 Hz, so a result of 44100 Hz with one channel proves a real
    // conversion and not settings carried over from the input.
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "22050", "-c", "2", source, "synth", "3", "sine", "440"}));
    EXPECT_NEAR(AudioAssetTool::duration(source), 3, 0.01);

    const QString piece = root.filePath("piece one.m4a");
    // The third argument is a length, not an end position: from second 1 it takes 1.5 seconds,
    // while an end at 1.5 would leave a piece of 0.5.
    AudioAssetTool::exportPiece(source, 1, 1.5, piece);
    // The tolerance is wider than for the WAV file because AAC stores whole frames of 1024
    // samples, about 23 ms each at 44100 Hz.
    EXPECT_NEAR(AudioAssetTool::duration(piece), 1.5, 0.05);
    EXPECT_EQ(audioAssetToolStreamOf(piece), QStringLiteral("aac,44100,1"));

    const QString whole = root.filePath("whole.m4a");
    AudioAssetTool::convertToM4A(source, whole);
    EXPECT_NEAR(AudioAssetTool::duration(whole), 3, 0.05);
    EXPECT_EQ(audioAssetToolStreamOf(whole), QStringLiteral("aac,44100,1"));

    // 16 kHz mono 16-bit samples: two bytes a sample.
    EXPECT_NEAR(AudioAssetTool::decodePcm(source, 16000).size(), 3 * 16000 * 2, 64);
}

TEST(AudioAssetToolTest, FailuresCarryTheReason)
{
    TempRoot root;
    root.write("not-audio.m4a", QByteArray("plain text"));
    const QString missing = root.filePath("missing.m4a");
    const QString text = root.filePath("not-audio.m4a");
    const QList<std::function<void()>> calls = {
        [&] { AudioAssetTool::duration(missing); },
        [&] { AudioAssetTool::exportPiece(text, 0, 1, root.filePath("out.m4a")); },
        [&] { AudioAssetTool::decodePcm(missing, 16000); },
        [&] { AudioAssetTool::convertToM4A(text, root.filePath("out.m4a"), std::chrono::milliseconds(0)); },
    };
    // ADD_FAILURE does not leave the loop, so one call that wrongly succeeds still lets the others
    // run. An exception of another type would escape the catch and end the test.
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const AudioAssetTool::Error &error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

// Quitting asks every long job to stop: a conversion (a stopped recording's, say) ends its
// program at once rather than hold the quit.
TEST(AudioAssetToolTest, AStopRequestEndsAConversion)
{
    TempRoot root;
    const QString source = root.filePath("long.wav");
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "44100", "-c", "1", source, "synth", "120", "sine", "440"}));
    const ProcessStopGuard guard;
    // The request comes before the conversion because that call blocks this thread. The test
    // therefore covers a stop that is already pending, and expects CancellationError instead of
    // the tool's own Error.
    ProcessStop::shared().request();
    EXPECT_THROW(AudioAssetTool::convertToM4A(source, root.filePath("long.m4a")), CancellationError);
}

// Run by the next test as the application: a conversion that lasts until it is killed.
TEST(AudioAssetToolStandIn, DISABLED_ConvertsUntilKilled)
{
    // This runs in a process of its own, so the path arrives through the environment. The
    // DISABLED_ prefix keeps an ordinary test run from executing it.
    const QString source = qEnvironmentVariable("ZAVELO_STAND_IN_SOURCE");
    EXPECT_THROW(AudioAssetTool::convertToM4A(source, source + QStringLiteral(".m4a")), AudioAssetTool::Error);
    StandInParent::waitToBeKilled();
}

// However the application ends, a conversion's program ends with it rather than write on:
// here it is killed while an ffmpeg that never ends by itself runs.
TEST(AudioAssetToolTest, AConversionsProgramEndsWhenTheApplicationIsKilled)
{
    TempRoot root;
    const QString source = root.filePath("voice.wav");
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "16000", "-c", "1", source, "synth", "1", "sine", "440"}));
    const QString ffmpeg = root.filePath("bin/ffmpeg");
    // The shell writes its own process id, then exec replaces it with sleep under the same id.
    // Without exec, the file would name the shell and not the sleeping program.
    root.write("bin/ffmpeg", QByteArray("#!/bin/sh\necho $$ > \"$ZAVELO_STAND_IN_CHILD_PID_FILE\"\nexec sleep 600\n"));
    QFile::setPermissions(ffmpeg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment;
    environment.insert("ZAVELO_STAND_IN_SOURCE", source);
    environment.insert("PATH", root.filePath("bin") + ':' + qEnvironmentVariable("PATH"));

    StandInParent application("AudioAssetToolStandIn.DISABLED_ConvertsUntilKilled", root.filePath("ffmpeg.pid"),
                              environment);
    const std::optional<pid_t> program = application.child();
    ASSERT_TRUE(program) << application.output().toStdString();
    const ProcessEndWatch programEnd(*program);
    ASSERT_TRUE(programEnd.isValid());
    // The program must still be running before the kill, or the wait below would pass for a
    // program that had ended by itself.
    EXPECT_FALSE(programEnd.hasEnded());
    application.kill();
    EXPECT_TRUE(programEnd.waitForEnd()) << "ffmpeg outlived the application";
}

// A playlist or concat list makes ffmpeg read the files it names: sent as a recording, it
// would put any local audio into the journal. Only a known audio container is read.
TEST(AudioAssetToolTest, PlaylistsAndOtherNonAudioInputsAreRefusedBeforeAnyRead)
{
    TempRoot root;
    const QString secret = root.filePath("secret.ts");
    ASSERT_TRUE(writeToneTransportStream(secret));
    const struct {
        const char *name;
        QByteArray content;
    } inputs[] = {
        {"hls playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1,\n" + secret.toUtf8() + "\n#EXT-X-ENDLIST\n"},
        {"concat list", "ffconcat version 1.0\nfile '" + secret.toUtf8() + "'\n"},
    };
    for (const auto &input : inputs) {
        SCOPED_TRACE(input.name);
        // The name claims Ogg audio while the content is a list, so a check by file extension
        // would let it through.
        root.write("voice.ogg", input.content);
        const QString source = root.filePath("voice.ogg");
        const QString target = root.filePath("out.m4a");
        const QList<std::function<void()>> calls = {
            [&] { AudioAssetTool::convertToM4A(source, target); },
            [&] { AudioAssetTool::exportPiece(source, 0, 1, target); },
            [&] { AudioAssetTool::duration(source); },
            [&] { AudioAssetTool::decodePcm(source, 16000); },
        };
        for (const auto &call : calls) {
            try {
                call();
                ADD_FAILURE() << "read as audio";
            } catch (const AudioAssetTool::Error &error) {
                // The exact message separates a refusal of the format from an error met later,
                // such as a failed decode.
                EXPECT_EQ(error.message(), QStringLiteral("不支持的音频格式"));
            }
            EXPECT_FALSE(QFile::exists(target));
        }
    }
}

// The literal's bytes, zeros included.
template <std::size_t N>
QByteArray audioContainerBytes(const char (&text)[N])
{
    // N counts the literal's closing zero, so N - 1 drops it. Passing the length keeps inner
    // zeros: "OggS\0\x02" gives six bytes, where a plain C string would stop after four.
    return QByteArray(text, N - 1);
}

TEST(AudioContainerTest, LeadingBytesNameTheDemuxer)
{
    // The parameter is a reference so that the literal stays an array and its size can be deduced;
    // by value it would decay to a pointer.
    const auto b = [](const auto &text) { return audioContainerBytes(text); };
    // Two literals are split after a hex escape because the escape swallows every hex digit that
    // follows: the f of "ftyp" or the A of "AIFF" would become part of the number. The two RIFF
    // entries share their first four bytes, so the answer has to depend on the later ones.
    const struct {
        QByteArray leading;
        std::optional<QString> demuxer;
    } cases[] = {
        {b("OggS\0\x02"), QStringLiteral("ogg")},
        {b("RIFF\x24\0\0\0WAVEfmt "), QStringLiteral("wav")},
        {b("RIFF\x24\0\0\0AVI LIST"), std::nullopt},
        {b("fLaC"), QStringLiteral("flac")},
        {b("ID3\x04"), QStringLiteral("mp3")},
        {b("\xFF\xFB\x90\x64"), QStringLiteral("mp3")},
        {b("\xFF\xF1\x50\x80"), QStringLiteral("aac")},
        {b("\0\0\0\x20"
           "ftypM4A "),
         QStringLiteral("mov")},
        {b("#!AMR\n"), QStringLiteral("amr")},
        {b("caff"), QStringLiteral("caf")},
        {b("FORM\0\0\0\x10"
           "AIFF"),
         QStringLiteral("aiff")},
        {b("\x1A\x45\xDF\xA3"), QStringLiteral("matroska")},
        {b("#EXTM3U\n"), std::nullopt},
        {b("ffconcat version 1.0"), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AudioContainer::demuxerOf(c.leading), c.demuxer) << c.leading.toHex().constData();
}
