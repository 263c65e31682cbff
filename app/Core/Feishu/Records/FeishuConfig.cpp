/*
 * Converts the settings record to and from a YAML mapping, with the key names shared by both
 * directions.
 */
#include "Core/Feishu/Records/FeishuConfig.h"

#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlNode.h"

namespace {
const QString appIdKey = QStringLiteral("appId");
const QString appSecretKey = QStringLiteral("appSecret");
const QString enabledKey = QStringLiteral("enabled");
const QString allowedOpenIDKey = QStringLiteral("allowedOpenID");
} // namespace

YamlNode FeishuConfig::toYaml() const
{
    YamlNode mapping = YamlNode::mapping();
    mapping.insert(appIdKey, YamlNode::text(appId));
    // The key is written because fromYaml requires it, but without the value: a record read back
    // has an empty secret and is not configured until the secret is filled in.
    mapping.insert(appSecretKey, YamlNode::text(QString()));
    mapping.insert(enabledKey, YamlNode::boolean(enabled));
    mapping.insert(allowedOpenIDKey, YamlNode::text(allowedOpenID));
    return mapping;
}

FeishuConfig FeishuConfig::fromYaml(const YamlNode &document)
{
    const YamlDecoder decoder(document);
    FeishuConfig config;
    config.appId = decoder.text(appIdKey);
    // Takes whatever text the document holds, so a secret present there is read.
    config.appSecret = decoder.text(appSecretKey);
    config.enabled = decoder.boolean(enabledKey);
    config.allowedOpenID = decoder.text(allowedOpenIDKey);
    return config;
}
