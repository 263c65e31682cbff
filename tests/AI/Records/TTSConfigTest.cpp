/*
 * Fixes the voices, defaults and file format of TTSConfig. A stored voice id is kept as it is, and
 * the voice actually used is worked out from it on reading, with the first voice as fallback.
 * Writing blanks both credentials but keeps their keys, and reading requires all four keys.
 */
#include "AI/Records/TTSConfig.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Yaml/YamlNode.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <gtest/gtest.h>

namespace {

const QString female = QStringLiteral("zh_female_xiaohe_uranus_bigtts");
const QString male = QStringLiteral("zh_male_shaonianzixin_uranus_bigtts");

TEST(TTSConfig, VoiceTableAndDefaults)
{
    const QList<TTSConfig::Voice> voices = TTSConfig::availableVoices();
    // Stops the test here on a wrong count, since the lines below index the list directly.
    ASSERT_EQ(voices.size(), 2);
    EXPECT_EQ(voices[0], (TTSConfig::Voice{female, QStringLiteral("小何（女）"), QStringLiteral("seed-tts-2.0")}));
    EXPECT_EQ(voices[1], (TTSConfig::Voice{male, QStringLiteral("少年（男）"), QStringLiteral("seed-tts-2.0")}));
    EXPECT_EQ(voices[0].shortName(), QStringLiteral("小何"));
    EXPECT_EQ(voices[1].shortName(), QStringLiteral("少年"));
    // The short name ends before the full-width bracket, so 小何（女） gives 小何. A name without a
    // bracket is returned whole.
    EXPECT_EQ((TTSConfig::Voice{QStringLiteral("x"), QStringLiteral("无括号"), QString()}).shortName(),
              QStringLiteral("无括号"));

    const TTSConfig config = TTSConfig::defaultConfig();
    EXPECT_TRUE(config.appid.isEmpty());
    EXPECT_TRUE(config.apiKey.isEmpty());
    EXPECT_EQ(config.voiceType, female);
    EXPECT_EQ(config.speedRatio, 1.0);
    EXPECT_FALSE(config.isConfigured());
}

TEST(TTSConfig, UnknownStoredVoicesSpeakWithTheDefaultVoice)
{
    struct Case {
        QString stored;
        QString effective;
    };
    // Only an exact id counts: a shortened id, one in capitals and an empty one all lead to the
    // default voice.
    const QList<Case> cases = {
        {male, male},
        {female, female},
        {QString(), female},
        {QStringLiteral("zh_male_shaonianzixin"), female},
        {male.toUpper(), female},
    };
    for (const Case &c : cases) {
        TTSConfig config;
        config.voiceType = c.stored;
        EXPECT_EQ(config.effectiveVoiceType(), c.effective) << c.stored.toStdString();
        EXPECT_EQ(config.effectiveVoice().id, c.effective);
        EXPECT_EQ(config.resourceID(), QStringLiteral("seed-tts-2.0"));
        // The fallback must not leak into the config, or the next save would replace the user's
        // stored id.
        EXPECT_EQ(config.voiceType, c.stored) << "the stored value is never rewritten";
    }
}

TEST(TTSConfig, ATokenOfOneSpaceCountsAsConfiguredWhateverTheAppId)
{
    TTSConfig config;
    config.apiKey = QStringLiteral(" ");
    EXPECT_TRUE(config.isConfigured());
    config.apiKey.clear();
    // The app id alone is not enough, only the token decides.
    config.appid = QStringLiteral("app");
    EXPECT_FALSE(config.isConfigured());
}

TEST(TTSConfig, WritesFourKeysWithTheCredentialsBlankAndKeepsAnUnknownVoice)
{
    TTSConfig config;
    config.appid = QStringLiteral("app-123");
    config.apiKey = QStringLiteral("token-456");
    // This id is not in the voice table, yet it must be written and read back unchanged.
    config.voiceType = QStringLiteral("zh_retired_voice");
    // 1.25 has an exact binary form, so the value read back from "1.25e+0" can be compared for
    // equality.
    config.speedRatio = 1.25;

    const QString text = YamlWriter::write(config.toYaml());
    EXPECT_EQ(text, QStringLiteral("appid: ''\napiKey: ''\nvoiceType: zh_retired_voice\nspeedRatio: 1.25e+0\n"));

    // Both credentials are lost in the file, so they are cleared in the copy that the result is
    // compared with.
    TTSConfig expected = config;
    expected.appid.clear();
    expected.apiKey.clear();
    EXPECT_EQ(TTSConfig::fromYaml(YamlReader::read(text)), expected);
}

TEST(TTSConfig, CredentialsLeftInAnOlderFileAreRead)
{
    // The quotes make 42 a string rather than a number. The speed is written as the integer 1 and
    // must still be accepted as 1.0.
    const TTSConfig config = TTSConfig::fromYaml(YamlReader::read(
        QStringLiteral("appid: '42'\napiKey: tok\nvoiceType: x\nspeedRatio: 1\n")));
    EXPECT_EQ(config.appid, QStringLiteral("42"));
    EXPECT_EQ(config.apiKey, QStringLiteral("tok"));
    EXPECT_EQ(config.speedRatio, 1.0);
}

TEST(TTSConfig, EveryKeyIsRequiredAndTheSpeedMustBeANumber)
{
    // The first four texts each lack one key, and the last has all four but a word for the speed.
    const QStringList texts = {
        QStringLiteral("appid: ''\napiKey: ''\nvoiceType: x\n"),
        QStringLiteral("apiKey: ''\nvoiceType: x\nspeedRatio: 1\n"),
        QStringLiteral("appid: ''\nvoiceType: x\nspeedRatio: 1\n"),
        QStringLiteral("appid: ''\napiKey: ''\nspeedRatio: 1\n"),
        QStringLiteral("appid: ''\napiKey: ''\nvoiceType: x\nspeedRatio: fast\n"),
    };
    for (const QString &text : texts)
        EXPECT_THROW(TTSConfig::fromYaml(YamlReader::read(text)), DecodingError) << text.toStdString();
}

} // namespace
