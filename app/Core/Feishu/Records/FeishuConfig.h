#pragma once

#include <QString>

class YamlNode;

// The user's settings of the Feishu bot bridge: the bot app's credentials, the on/off
// switch and the one sender whose messages are accepted. Stored as "feishu-config.yaml";
// the app secret lives in the Secret Service (account "Zavelo.feishuAppSecret").
struct FeishuConfig {
    QString appId;
    QString appSecret;
    bool enabled = false;
    QString allowedOpenID; // empty: any sender

    static FeishuConfig defaultConfig() { return FeishuConfig(); }

    // App id and secret both filled in (untrimmed: a space counts).
    bool isConfigured() const { return !appId.isEmpty() && !appSecret.isEmpty(); }
    // The bridge runs for this record.
    bool isActive() const { return enabled && isConfigured(); }

    bool operator==(const FeishuConfig &) const = default;

    // Keys appId, appSecret, enabled, allowedOpenID; "appSecret" is always written empty,
    // since the secret is kept in the Secret Service only.
    YamlNode toYaml() const;
    // All four keys required; a missing key or a value of another type throws
    // DecodingError; unknown keys are ignored.
    static FeishuConfig fromYaml(const YamlNode &document);
};
