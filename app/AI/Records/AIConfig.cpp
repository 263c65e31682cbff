/*
 * Keeps the facts about each chat provider in one table and maps the settings to and from YAML.
 * The Provider accessors find their row by enum value, while fromRawValue() and allCases() walk
 * the table. effectiveBaseURL() puts the user's override before the table's default, and
 * keyScope() builds on its result. toYaml() and fromYaml() share the key constants.
 */
#include "AI/Records/AIConfig.h"

#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlNode.h"

#include <QHashFunctions>
#include <iterator>

namespace {
// These texts are the stored file format: after a change to a required one, fromYaml() rejects the
// files already written.
const QString providerKey = QStringLiteral("provider");
const QString modelKey = QStringLiteral("model");
const QString apiKeyKey = QStringLiteral("apiKey");
const QString baseURLKey = QStringLiteral("baseURL");
const QString featuresKey = QStringLiteral("features");
const QString writingAssistantKey = QStringLiteral("writingAssistant");
const QString beautifyKey = QStringLiteral("beautify");

// displayName is read as UTF-8 and the other texts as Latin-1, so those have to stay plain ASCII.
struct ProviderInfo {
    AIConfig::Provider::Case value;
    const char *rawValue;
    const char *displayName;
    const char *defaultModel;
    const char *defaultBaseURL;
};

// In case order, which is also the order of allCases().
constexpr ProviderInfo providers[] = {
    {AIConfig::Provider::claude, "claude", "Claude", "claude-sonnet-4-20250514", "https://api.anthropic.com"},
    {AIConfig::Provider::deepseek, "deepseek", "DeepSeek", "deepseek-chat", "https://api.deepseek.com"},
    {AIConfig::Provider::qwen, "qwen", "通义千问", "qwen-plus", "https://dashscope.aliyuncs.com/compatible-mode"},
    {AIConfig::Provider::doubao, "doubao", "豆包", "doubao-1.5-pro-32k", "https://ark.cn-beijing.volces.com/api/v3"},
    {AIConfig::Provider::mi, "mi", "Mi", "MiMo-LM", "https://api.xiaomimimo.com"},
    {AIConfig::Provider::openai, "openai", "OpenAI", "gpt-4o", "https://api.openai.com"},
    {AIConfig::Provider::custom, "custom", "自定义", "", ""},
};

// Checks at compile time that each row sits at the index of its enum value, from claude at 0 to
// custom at 6, and that there are 6 + 1 = 7 rows. The size is measured against custom, so custom
// has to stay the last case.
constexpr bool tableFollowsCaseOrder()
{
    for (int i = 0; i < int(std::size(providers)); ++i)
        if (providers[i].value != i)
            return false;
    return std::size(providers) == AIConfig::Provider::custom + 1;
}
static_assert(tableFollowsCaseOrder(), "the provider table is indexed by case");

// Indexes without a range check and relies on the assertion above.
const ProviderInfo &infoOf(AIConfig::Provider::Case value)
{
    return providers[value];
}
} // namespace

QString AIConfig::Provider::rawValue() const
{
    return QString::fromLatin1(infoOf(m_value).rawValue);
}

QString AIConfig::Provider::displayName() const
{
    return QString::fromUtf8(infoOf(m_value).displayName);
}

QString AIConfig::Provider::defaultModel() const
{
    return QString::fromLatin1(infoOf(m_value).defaultModel);
}

QString AIConfig::Provider::defaultBaseURL() const
{
    return QString::fromLatin1(infoOf(m_value).defaultBaseURL);
}

std::optional<AIConfig::Provider> AIConfig::Provider::fromRawValue(const QString &rawValue)
{
    for (const ProviderInfo &info : providers)
        if (rawValue == QLatin1String(info.rawValue))
            return Provider(info.value);
    return std::nullopt;
}

QList<AIConfig::Provider> AIConfig::Provider::allCases()
{
    QList<Provider> cases;
    for (const ProviderInfo &info : providers)
        cases.append(Provider(info.value));
    return cases;
}

// Equal providers have equal raw values, so the hash agrees with operator==, as hash containers
// require.
size_t qHash(const AIConfig::Provider &provider, size_t seed)
{
    return qHash(provider.rawValue(), seed);
}

QString AIConfig::effectiveBaseURL() const
{
    // For custom without an override the result is empty, because its table default is empty.
    if (baseURL && !baseURL->isEmpty())
        return *baseURL;
    return provider.defaultBaseURL();
}

QString AIConfig::keyScope() const
{
    // Built on the effective address, so an absent override and one that spells out the default
    // give the same scope. Raw values hold no space, so the first space always ends the provider.
    return provider.rawValue() + QLatin1Char(' ') + effectiveBaseURL();
}

YamlNode AIConfig::toYaml() const
{
    YamlNode featureMapping = YamlNode::mapping();
    featureMapping.insert(writingAssistantKey, YamlNode::boolean(features.writingAssistant));
    featureMapping.insert(beautifyKey, YamlNode::boolean(features.beautify));

    YamlNode mapping = YamlNode::mapping();
    mapping.insert(providerKey, YamlNode::text(provider.rawValue()));
    mapping.insert(modelKey, YamlNode::text(model));
    // Written empty and not left out, because fromYaml() requires the key.
    mapping.insert(apiKeyKey, YamlNode::text(QString()));
    // A present but empty override is written too, which keeps it distinct from an absent one.
    if (baseURL)
        mapping.insert(baseURLKey, YamlNode::text(*baseURL));
    mapping.insert(featuresKey, featureMapping);
    return mapping;
}

AIConfig AIConfig::fromYaml(const YamlNode &document)
{
    const YamlDecoder decoder(document);
    const QString storedProvider = decoder.text(providerKey);
    const std::optional<Provider> provider = Provider::fromRawValue(storedProvider);
    // Tested before the other fields are read, so an unknown provider rejects the document
    // whatever else it holds.
    if (!provider)
        throw DecodingError::invalidValue(providerKey, storedProvider);

    AIConfig config;
    config.provider = *provider;
    config.model = decoder.text(modelKey);
    config.apiKey = decoder.text(apiKeyKey);
    // Assigned without a condition: an absent key has to clear the member default, which is
    // DeepSeek's address and would otherwise be used for another provider.
    config.baseURL = decoder.optionalText(baseURLKey);
    const YamlDecoder featureDecoder = decoder.mapping(featuresKey);
    config.features.writingAssistant = featureDecoder.boolean(writingAssistantKey);
    config.features.beautify = featureDecoder.boolean(beautifyKey);
    return config;
}
