/*
 * Feeds a voice converter one playable recording and several inputs it has to refuse, and checks
 * the result, the private working folder and the log. The good input is a WAV file built in
 * memory, so no sample file is needed. Each case, successful or not, has to leave the folder
 * empty; each refusal has to give nothing and exactly one critical log line.
 */
#include "Core/Feishu/FeishuVoiceConverter.h"
#include "support/LogCapture.h"
#include "support/TempRoot.h"
#include "support/ToneRecording.h"

#include <QDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Half a second of a 440 Hz tone as a mono 16-bit WAV file.
QByteArray FeishuVoiceConverterTone()
{
    const int rate = 8000;
    QByteArray samples;
    for (int i = 0; i < rate / 2; ++i) {
        const auto value = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        samples.append(reinterpret_cast<const char *>(&value), 2);
    }
    const auto le32 = [](quint32 v) {
        const quint32 little = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char *>(&little), 4);
    };
    const auto le16 = [](quint16 v) {
        const quint16 little = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char *>(&little), 2);
    };
    // The RIFF size counts what follows its first 8 bytes: 36 bytes of headers plus 8000 of
    // samples (4000 samples of 2 bytes) make 8036. The data rate is 8000 × 2 = 16000 bytes a
    // second.
    return "RIFF" + le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2)
           + le16(2) + le16(16) + "data" + le32(samples.size()) + samples;
}

class FeishuVoiceConverterTest : public ::testing::Test {
protected:
    QStringList leftovers() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Declared before folder, whose path it supplies; members are destroyed in reverse order, so
    // the folder object goes first.
    TempRoot root;
    PrivateVoiceFolder folder{root.filePath("voice")};
};

TEST_F(FeishuVoiceConverterTest, ConvertsInAPrivateFolderAndLeavesNothingBehind)
{
    const auto converted = FeishuVoiceConverter(folder).convertToM4A(FeishuVoiceConverterTone());
    ASSERT_TRUE(converted.has_value());
    // The first four bytes hold the size of the leading box, so its type and the brand start at
    // offset 4.
    EXPECT_EQ(converted->mid(4, 7), "ftypM4A");
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    // 0x0077 covers the group and other bits of Qt's permission flags; the owner's bits are left
    // unchecked.
    EXPECT_EQ(QFileInfo(folder.path()).permissions() & 0x0077, 0) << "nobody else may read the folder";
}

TEST_F(FeishuVoiceConverterTest, UnconvertibleOrSlowInputGivesNothingAndIsLogged)
{
    // A recording on this machine that a "voice" playlist names.
    const QString secret = root.filePath("secret.ts");
    // The playlist case needs a file that exists and holds real media, otherwise its failure would
    // prove nothing about naming local files.
    ASSERT_TRUE(writeToneTransportStream(secret));
    // The line carries ffmpeg's exit code, or -1 when it did not run to its end.
    const struct {
        const char *name;
        QByteArray bytes;
        std::chrono::milliseconds limit;
        QString logged;
    } cases[] = {
        {"random bytes", QByteArray(4096, '\x5a'), FeishuVoiceConverter::timeLimit,
         QStringLiteral("语音转码失败 status=-1 error=不支持的音频格式")},
        // A limit already past when ffmpeg starts: it is stopped, however fast the machine.
        {"past the time limit", FeishuVoiceConverterTone(), std::chrono::milliseconds(0),
         QStringLiteral("语音转码失败 status=-1 error=ffmpeg 运行超时")},
        {"a playlist naming a local file",
         "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1,\n" + secret.toUtf8() + "\n#EXT-X-ENDLIST\n",
         FeishuVoiceConverter::timeLimit, QStringLiteral("语音转码失败 status=-1 error=不支持的音频格式")},
        {"a broken voice file", "OggS" + QByteArray(4096, '\x01'), FeishuVoiceConverter::timeLimit,
         QStringLiteral("语音转码失败 status=1 error=")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(FeishuVoiceConverter(folder, c.limit).convertToM4A(c.bytes), std::nullopt);
        const QStringList lines = log.lines(QtCriticalMsg);
        ASSERT_EQ(lines.size(), 1) << log.lines().join('\n').toStdString();
        // Only the start is compared: in the broken OggS case ffmpeg runs and fails by itself, and
        // the text after error= isn't fixed here.
        EXPECT_TRUE(lines.first().startsWith("com.corvane.Zavelo.feishu: " + c.logged)) << lines.first().toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
}

} // namespace
