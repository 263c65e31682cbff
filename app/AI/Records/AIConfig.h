#pragma once

#include <QList>
#include <QString>
#include <optional>

class YamlNode;

// The user's chat-completion service: provider, model, API key, an optional base URL
// override and two feature switches. Stored as "ai-config.yaml"; the API key itself
// lives in the Secret Service (account "Zavelo.aiAPIKey").
struct AIConfig {
    // A provider chooses the wire protocol and the defaults. Stored by its raw value,
    // which is also its id.
    class Provider {
    public:
        enum Case { claude, deepseek, qwen, doubao, mi, openai, custom };

        constexpr Provider(Case value) : m_value(value) {}
        constexpr Case value() const { return m_value; }

        // "claude", "deepseek", … exactly as stored.
        QString rawValue() const;
        QString id() const { return rawValue(); }
        QString displayName() const;
        QString defaultModel() const;
        // Never ends with "/"; empty for custom.
        QString defaultBaseURL() const;

        // Exact, case-sensitive match of a raw value.
        static std::optional<Provider> fromRawValue(const QString &rawValue);
        static QList<Provider> allCases();

        constexpr bool operator==(const Provider &) const = default;

    private:
        Case m_value;
    };

    struct Features {
        bool writingAssistant = true;
        bool beautify = true;

        bool operator==(const Features &) const = default;
    };

    Provider provider = Provider::deepseek;
    QString model = QStringLiteral("deepseek-chat"); // sent as given
    QString apiKey;                                  // empty: AI not configured
    // Absent or empty: the provider's default.
    std::optional<QString> baseURL = Provider(Provider::deepseek).defaultBaseURL();
    Features features;

    // DeepSeek with its default model and base URL, no key, both switches on (the
    // member defaults above).
    static AIConfig defaultConfig() { return AIConfig(); }

    // The stored base URL when present and not empty, exactly as stored; else the
    // provider's default.
    QString effectiveBaseURL() const;
    // What an API key is for, kept with the stored key: the provider and the address its
    // requests go to ("custom http://127.0.0.1:8080"). The key is handed only to that use.
    QString keyScope() const;
    // The key is not empty (a key of spaces counts).
    bool isConfigured() const { return !apiKey.isEmpty(); }

    // Memberwise; an absent base URL differs from a present empty one.
    bool operator==(const AIConfig &) const = default;

    // Keys provider, model, apiKey, baseURL (only when present), features. "apiKey" is
    // always written empty: the key is kept in the Secret Service only.
    YamlNode toYaml() const;
    // All keys but baseURL are required, and both feature switches; an unknown provider,
    // a missing key or a value of another type throws DecodingError. A key still found in
    // an older file is read, so that it can be moved into the Secret Service.
    static AIConfig fromYaml(const YamlNode &document);
};

size_t qHash(const AIConfig::Provider &provider, size_t seed = 0);
