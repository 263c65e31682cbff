#pragma once

#include <QList>
#include <QString>

class YamlNode;

// The user's speech-synthesis settings: the speech service's app id and access token,
// the chosen voice and the speaking speed. Stored as "tts-config.yaml"; the app id and
// the token live in the Secret Service (accounts "Zavelo.ttsAppID", "Zavelo.ttsAPIKey").
struct TTSConfig {
    struct Voice {
        QString id;         // sent to the service
        QString name;       // shown to the user
        QString resourceID; // the service resource the voice belongs to

        // The name before the first "（", or the whole name.
        QString shortName() const;

        bool operator==(const Voice &) const = default;
    };

    static inline const QString defaultVoiceType = QStringLiteral("zh_female_xiaohe_uranus_bigtts");

    QString appid;
    QString apiKey;                       // empty: speech synthesis not configured
    QString voiceType = defaultVoiceType; // kept as stored, even when it names no voice
    double speedRatio = 1.0;              // 1.0 is normal speed

    // The voices offered, in the order shown; the first is the default voice.
    static const QList<Voice> &availableVoices();
    // No credentials, the default voice, normal speed (the member defaults above).
    static TTSConfig defaultConfig() { return TTSConfig(); }

    bool isConfigured() const { return !apiKey.isEmpty(); }
    // The stored voice when it is one of availableVoices() (exact match), else the default.
    QString effectiveVoiceType() const;
    Voice effectiveVoice() const;
    QString resourceID() const { return effectiveVoice().resourceID; }

    bool operator==(const TTSConfig &) const = default;

    // Keys appid, apiKey, voiceType, speedRatio; the two credentials are always written
    // empty, since they are kept in the Secret Service only.
    YamlNode toYaml() const;
    // All four keys required; a missing key or a value of another type throws
    // DecodingError. Credentials still found in an older file are read, so that they can
    // be moved into the Secret Service.
    static TTSConfig fromYaml(const YamlNode &document);
};
