#include "SpokenAudioFixture.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "Voice/AudioAssetTool.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// "codec_name,sample_rate,channels" of the file's audio stream.
QString audioAssetToolStreamOf(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                            "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", path});
    probe.waitForFinished();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(AudioAssetToolTest, MeasuresCutsAndConvertsFilesWhoseNamesLookLikeOptions)
{
    TempRoot root;
    // A name that reads as an option, a protocol and a pipe if handed over as is.
    const QString source = root.filePath("-i concat:a|b.wav");
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "22050", "-c", "2", source, "synth", "3", "sine", "440"}));
    EXPECT_NEAR(AudioAssetTool::duration(source), 3, 0.01);

    const QString piece = root.filePath("piece one.m4a");
    AudioAssetTool::exportPiece(source, 1, 1.5, piece);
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
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const AudioAssetTool::Error &error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}
