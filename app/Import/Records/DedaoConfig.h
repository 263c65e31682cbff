#pragma once

#include <QString>

class YamlNode;

// The credentials of the Dedao notes open API. Stored as "dedao-config.yaml"; the API key
// lives in the Secret Service (account "Zavelo.dedaoAPIKey").
struct DedaoConfig {
    QString clientId;
    QString apiKey;

    static DedaoConfig defaultConfig() { return DedaoConfig(); }

    // Both filled in (untrimmed: blanks count).
    bool isConfigured() const { return !clientId.isEmpty() && !apiKey.isEmpty(); }

    bool operator==(const DedaoConfig &) const = default;

    // Keys clientId, apiKey; "apiKey" is always written empty, since the key is kept in
    // the Secret Service only.
    YamlNode toYaml() const;
    // Both keys required as text; otherwise throws DecodingError.
    static DedaoConfig fromYaml(const YamlNode &document);
};
