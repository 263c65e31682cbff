/*
 * Fixes the values and file format of AIConfig: the provider table, the defaults, the fallback of
 * the base URL, equality and the YAML form. Round trips go from toYaml through YamlWriter to text
 * and back through YamlReader and fromYaml. The API key is the one value that does not survive
 * this trip, since it is written blank but still read when a file holds one.
 */
#include "AI/Records/AIConfig.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Yaml/YamlNode.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <gtest/gtest.h>

namespace {

using Provider = AIConfig::Provider;

TEST(AIConfig, ProviderTableInCaseOrder)
{
    struct Row {
        Provider provider;
        const char *rawValue;
        QString displayName;
        const char *defaultModel;
        const char *defaultBaseURL;
    };
    // The order of the rows is part of the test: they are collected into inOrder and compared with
    // allCases at the end, so a new provider needs a row at the same position.
    const QList<Row> rows = {
        {Provider::claude, "claude", QStringLiteral("Claude"), "claude-sonnet-4-20250514", "https://api.anthropic.com"},
        {Provider::deepseek, "deepseek", QStringLiteral("DeepSeek"), "deepseek-chat", "https://api.deepseek.com"},
        {Provider::qwen, "qwen", QStringLiteral("通义千问"), "qwen-plus", "https://dashscope.aliyuncs.com/compatible-mode"},
        {Provider::doubao, "doubao", QStringLiteral("豆包"), "doubao-1.5-pro-32k", "https://ark.cn-beijing.volces.com/api/v3"},
        {Provider::mi, "mi", QStringLiteral("Mi"), "MiMo-LM", "https://api.xiaomimimo.com"},
        {Provider::openai, "openai", QStringLiteral("OpenAI"), "gpt-4o", "https://api.openai.com"},
        {Provider::custom, "custom", QStringLiteral("自定义"), "", ""},
    };
    QList<Provider> inOrder;
    for (const Row &row : rows) {
        // Adds the provider to the output of any failure in this pass, as the checks below would
        // otherwise not tell which row failed.
        SCOPED_TRACE(row.rawValue);
        inOrder.append(row.provider);
        EXPECT_EQ(row.provider.rawValue(), QLatin1String(row.rawValue));
        EXPECT_EQ(row.provider.id(), QLatin1String(row.rawValue));
        EXPECT_EQ(row.provider.displayName(), row.displayName);
        EXPECT_EQ(row.provider.defaultModel(), QLatin1String(row.defaultModel));
        EXPECT_EQ(row.provider.defaultBaseURL(), QLatin1String(row.defaultBaseURL));
        // The endpoint is made by appending a suffix that begins with a slash, so a default ending
        // in one would give "//" in the address.
        EXPECT_FALSE(row.provider.defaultBaseURL().endsWith(QLatin1Char('/')));
        EXPECT_EQ(Provider::fromRawValue(QLatin1String(row.rawValue)), std::optional<Provider>(row.provider));
    }
    EXPECT_EQ(Provider::allCases(), inOrder);
    // The lookup is exact: another letter case or a leading space gives no provider instead of a
    // near match.
    for (const char *unknown : {"Claude", "DEEPSEEK", "", " openai", "gemini"})
        EXPECT_EQ(Provider::fromRawValue(QLatin1String(unknown)), std::nullopt) << unknown;
}

TEST(AIConfig, DefaultIsDeepSeekWithoutKeyAndBothFeaturesOn)
{
    const AIConfig config = AIConfig::defaultConfig();
    EXPECT_EQ(config.provider, Provider::deepseek);
    EXPECT_EQ(config.model, QStringLiteral("deepseek-chat"));
    EXPECT_TRUE(config.apiKey.isEmpty());
    // The default holds the address as a set value, not as an absent one that merely resolves to
    // it.
    EXPECT_EQ(config.baseURL, std::optional<QString>(QStringLiteral("https://api.deepseek.com")));
    EXPECT_TRUE(config.features.writingAssistant);
    EXPECT_TRUE(config.features.beautify);
    EXPECT_FALSE(config.isConfigured());
}

TEST(AIConfig, EffectiveBaseURLFallsBackOnlyForAbsentOrEmpty)
{
    struct Case {
        Provider provider;
        std::optional<QString> baseURL;
        QString effective;
    };
    // A single space is not empty and is kept, as is a trailing slash. QString() is a present but
    // empty value and falls back like std::nullopt. For custom both end in an empty string,
    // because its default is empty.
    const QList<Case> cases = {
        {Provider::openai, QStringLiteral(" "), QStringLiteral(" ")},
        {Provider::openai, QStringLiteral("https://proxy.example/v1/"), QStringLiteral("https://proxy.example/v1/")},
        {Provider::openai, QString(), QStringLiteral("https://api.openai.com")},
        {Provider::qwen, std::nullopt, QStringLiteral("https://dashscope.aliyuncs.com/compatible-mode")},
        {Provider::custom, std::nullopt, QString()},
        {Provider::custom, QString(), QString()},
    };
    for (const Case &c : cases) {
        AIConfig config;
        config.provider = c.provider;
        config.baseURL = c.baseURL;
        EXPECT_EQ(config.effectiveBaseURL(), c.effective) << c.provider.rawValue().toStdString();
    }
}

TEST(AIConfig, EqualityTellsAnAbsentBaseURLFromAnEmptyOne)
{
    AIConfig absent;
    absent.baseURL = std::nullopt;
    AIConfig empty = absent;
    empty.baseURL = QString();
    // The two configs lead to the same address but are still different values, because one
    // optional holds an empty string and the other holds nothing.
    EXPECT_EQ(absent.effectiveBaseURL(), empty.effectiveBaseURL());
    EXPECT_NE(absent, empty);

    // A copy that differs in one nested switch shows that the features take part in the
    // comparison.
    AIConfig otherSwitch = absent;
    otherSwitch.features.beautify = false;
    EXPECT_NE(absent, otherSwitch);
}

TEST(AIConfig, AKeyOfSpacesCountsAsConfigured)
{
    AIConfig config;
    // The key is not trimmed before the check, so one space is enough.
    config.apiKey = QStringLiteral(" ");
    EXPECT_TRUE(config.isConfigured());
}

TEST(AIConfig, WritesEveryKeyInOrderWithTheKeyBlank)
{
    // Only the fields set here differ from a new config. The base URL does not follow the
    // provider, which is why the DeepSeek address stands next to qwen in the expected text.
    AIConfig config;
    config.provider = Provider::qwen;
    config.model = QStringLiteral("qwen-max");
    config.apiKey = QStringLiteral("sk-live-secret");
    config.features.beautify = false;

    const QString text = YamlWriter::write(config.toYaml());
    // The apiKey line must stay even though it is blank, because a file without that key does not
    // decode. The comparison also fixes the order of the keys and the indentation.
    EXPECT_EQ(text, QStringLiteral("provider: qwen\n"
                                   "model: qwen-max\n"
                                   "apiKey: ''\n"
                                   "baseURL: https://api.deepseek.com\n"
                                   "features:\n"
                                   "  writingAssistant: true\n"
                                   "  beautify: false\n"));
    EXPECT_FALSE(text.contains(QStringLiteral("sk-live-secret")));

    // The blank key is the only loss of the round trip, so clearing it in a copy gives the config
    // expected from the file.
    AIConfig expected = config;
    expected.apiKey.clear();
    EXPECT_EQ(AIConfig::fromYaml(YamlReader::read(text)), expected);
}

TEST(AIConfig, AnAbsentBaseURLWritesNoKeyAndReadsBackAbsent)
{
    AIConfig config;
    // An absent address leaves its line out, whereas an empty one would be a different value by
    // the equality above.
    config.baseURL = std::nullopt;
    const QString text = YamlWriter::write(config.toYaml());
    EXPECT_FALSE(text.contains(QStringLiteral("baseURL"))) << text.toStdString();
    // Compared without clearing the key first: it was never set here, so writing it blank changes
    // nothing.
    EXPECT_EQ(AIConfig::fromYaml(YamlReader::read(text)), config);
}

TEST(AIConfig, AKeyLeftInAnOlderFileIsRead)
{
    // Reading takes the key from the file as it stands, although writing never puts one there. The
    // "~" is YAML's null and gives an absent base URL, the same as a missing line.
    const AIConfig config = AIConfig::fromYaml(YamlReader::read(QStringLiteral(
        "provider: claude\nmodel: m\napiKey: sk-old\nbaseURL: ~\nfeatures: {writingAssistant: false, beautify: true}\n")));
    EXPECT_EQ(config.apiKey, QStringLiteral("sk-old"));
    EXPECT_EQ(config.baseURL, std::nullopt);
    EXPECT_FALSE(config.features.writingAssistant);
}

TEST(AIConfig, IncompleteOrMistypedFilesDoNotDecode)
{
    const QString features = QStringLiteral("features:\n  writingAssistant: true\n  beautify: true\n");
    // Each text has one defect: a missing switch, a provider in the wrong case, a missing model,
    // apiKey or features, features that are no map, a switch that is no boolean, and a base URL
    // that is a list. A missing baseURL is no defect, and seven of the texts have none.
    const QStringList texts = {
        QStringLiteral("provider: deepseek\nmodel: m\napiKey: ''\nfeatures:\n  writingAssistant: true\n"),
        QStringLiteral("provider: Claude\nmodel: m\napiKey: ''\n") + features,
        QStringLiteral("provider: deepseek\napiKey: ''\n") + features,
        QStringLiteral("provider: deepseek\nmodel: m\n") + features,
        QStringLiteral("provider: deepseek\nmodel: m\napiKey: ''\n"),
        QStringLiteral("provider: deepseek\nmodel: m\napiKey: ''\nfeatures: on\n"),
        QStringLiteral("provider: deepseek\nmodel: m\napiKey: ''\nfeatures:\n  writingAssistant: maybe\n  beautify: true\n"),
        QStringLiteral("provider: deepseek\nmodel: m\napiKey: ''\nbaseURL: [a]\n") + features,
    };
    for (const QString &text : texts)
        EXPECT_THROW(AIConfig::fromYaml(YamlReader::read(text)), DecodingError) << text.toStdString();
}

} // namespace
