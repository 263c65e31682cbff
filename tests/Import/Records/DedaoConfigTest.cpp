/*
 * Pins down when a two-text configuration record counts as configured, what it writes as YAML and
 * which YAML it refuses to read back.
 */
#include "Import/Records/DedaoConfig.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Yaml/YamlNode.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

TEST(DedaoConfig, ConfiguredWhenBothAreFilledInUntrimmed)
{
    // Blanks count as filled in, so "   " with a key is configured; one empty text is enough to
    // make the record unconfigured.
    struct Case {
        QString clientId;
        QString apiKey;
        bool configured;
    };
    const QList<Case> cases = {
        {QStringLiteral("client"), QString(), false},
        {QString(), QStringLiteral("key"), false},
        {QStringLiteral("   "), QStringLiteral("key"), true},
        {QStringLiteral("client"), QStringLiteral("key"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ((DedaoConfig{c.clientId, c.apiKey}).isConfigured(), c.configured) << c.clientId.toStdString();
    EXPECT_EQ(DedaoConfig::defaultConfig(), (DedaoConfig{QString(), QString()}));
}

TEST(DedaoConfig, WritesTheClientIdAndABlankKey)
{
    const DedaoConfig config{QStringLiteral("客户端-1"), QStringLiteral("dd-secret")};
    const QString text = YamlWriter::write(config.toYaml());
    // The key goes out as an empty text and is not left out, because reading throws when apiKey is
    // absent. The real key therefore does not survive the round trip.
    EXPECT_EQ(text, QStringLiteral("clientId: 客户端-1\napiKey: ''\n"));
    EXPECT_EQ(DedaoConfig::fromYaml(YamlReader::read(text)), (DedaoConfig{config.clientId, QString()}));
}

TEST(DedaoConfig, BothKeysAreRequired)
{
    // In order: no key line, no id line, a null key, and a map where the id should be text.
    for (const char *text : {"clientId: c\n", "apiKey: ''\n", "clientId: c\napiKey: ~\n", "clientId: {a: 1}\napiKey: ''\n"})
        EXPECT_THROW(DedaoConfig::fromYaml(YamlReader::read(QString::fromUtf8(text))), DecodingError) << text;
}

} // namespace
