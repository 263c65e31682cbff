/*
 * Checks the record of the chat connection's settings: when it counts as configured or active, how
 * it compares, and how it passes through YAML. The secret is left blank in the written form, so a
 * record read back equals the original only after the original's secret is cleared.
 */
#include "Core/Feishu/Records/FeishuConfig.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Yaml/YamlNode.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

FeishuConfig record(const QString &appId, const QString &appSecret, bool enabled, const QString &allowed = {})
{
    FeishuConfig config;
    config.appId = appId;
    config.appSecret = appSecret;
    config.enabled = enabled;
    config.allowedOpenID = allowed;
    return config;
}

TEST(FeishuConfig, ConfiguredNeedsIdAndSecretAndActiveNeedsTheSwitchToo)
{
    struct Case {
        FeishuConfig config;
        bool configured;
        bool active;
    };
    // Emptiness is the test, without trimming: a single space passes as an id or a secret. Active
    // means configured and enabled together, so the switch alone isn't enough when either text is
    // missing.
    const QList<Case> cases = {
        {record(QStringLiteral("a"), QStringLiteral("b"), false), true, false},
        {record(QStringLiteral("a"), QStringLiteral("b"), true), true, true},
        {record(QStringLiteral("a"), QString(), true), false, false},
        {record(QString(), QStringLiteral("b"), true), false, false},
        {record(QStringLiteral(" "), QStringLiteral(" "), true), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config.appId.toStdString() + "/" + c.config.appSecret.toStdString());
        EXPECT_EQ(c.config.isConfigured(), c.configured);
        EXPECT_EQ(c.config.isActive(), c.active);
    }
    EXPECT_FALSE(FeishuConfig::defaultConfig().isConfigured());
    EXPECT_FALSE(FeishuConfig::defaultConfig().enabled);
}

TEST(FeishuConfig, RecordsDifferingOnlyInTheAllowedSenderAreNotEqual)
{
    // Equality has to include the allowed sender, or a change to that field alone would look like
    // no change.
    EXPECT_NE(record(QStringLiteral("a"), QStringLiteral("b"), true, QStringLiteral("ou_1")),
              record(QStringLiteral("a"), QStringLiteral("b"), true, QStringLiteral("ou_2")));
}

TEST(FeishuConfig, WritesFourKeysInOrderWithTheSecretBlank)
{
    const FeishuConfig config = record(QStringLiteral("cli_a1"), QStringLiteral("s3cr3t"), true, QStringLiteral("ou_9"));
    const QString text = YamlWriter::write(config.toYaml());
    // The secret's key stays, with an empty value, instead of being left out, because reading
    // requires every key.
    EXPECT_EQ(text, QStringLiteral("appId: cli_a1\nappSecret: ''\nenabled: true\nallowedOpenID: ou_9\n"));

    FeishuConfig expected = config;
    expected.appSecret.clear();
    EXPECT_EQ(FeishuConfig::fromYaml(YamlReader::read(text)), expected);
}

TEST(FeishuConfig, EveryKeyIsRequiredAndUnknownKeysAreIgnored)
{
    EXPECT_THROW(FeishuConfig::fromYaml(YamlReader::read(QStringLiteral("appId: a\nappSecret: ''\nenabled: true\n"))),
                 DecodingError);
    // A key that is present but of the wrong type fails as well: a word that is no boolean here, a
    // list where text belongs below.
    EXPECT_THROW(FeishuConfig::fromYaml(YamlReader::read(
                     QStringLiteral("appId: a\nappSecret: ''\nenabled: sometimes\nallowedOpenID: ''\n"))),
                 DecodingError);
    EXPECT_THROW(FeishuConfig::fromYaml(YamlReader::read(
                     QStringLiteral("appId: [a]\nappSecret: ''\nenabled: true\nallowedOpenID: ''\n"))),
                 DecodingError);
    const FeishuConfig config = FeishuConfig::fromYaml(
        YamlReader::read(QStringLiteral("appId: a\nappSecret: ''\nenabled: false\nallowedOpenID: ''\nextra: 1\n")));
    EXPECT_EQ(config, record(QStringLiteral("a"), QString(), false));
}

} // namespace
