/*
 * Converts the credentials to and from a YAML mapping. The round trip loses the API key: a
 * document written here reads back with an empty one, so isConfigured() stays false until the key
 * is filled in again.
 */
#include "Import/Records/DedaoConfig.h"

#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlNode.h"

namespace {
const QString clientIdKey = QStringLiteral("clientId");
const QString apiKeyKey = QStringLiteral("apiKey");
} // namespace

YamlNode DedaoConfig::toYaml() const
{
    YamlNode mapping = YamlNode::mapping();
    mapping.insert(clientIdKey, YamlNode::text(clientId));
    // Written empty, not left out, because fromYaml() requires the key.
    mapping.insert(apiKeyKey, YamlNode::text(QString()));
    return mapping;
}

DedaoConfig DedaoConfig::fromYaml(const YamlNode &document)
{
    const YamlDecoder decoder(document);
    DedaoConfig config;
    config.clientId = decoder.text(clientIdKey);
    config.apiKey = decoder.text(apiKeyKey);
    return config;
}
