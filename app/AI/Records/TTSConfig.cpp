/*
 * Keeps the list of voices and maps the speech settings to and from YAML. effectiveVoice() looks
 * up the stored id in availableVoices(), and the effective id and resource are both taken from its
 * result, so they belong together.
 */
#include "AI/Records/TTSConfig.h"

#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlNode.h"

namespace {
const QString appidKey = QStringLiteral("appid");
const QString apiKeyKey = QStringLiteral("apiKey");
const QString voiceTypeKey = QStringLiteral("voiceType");
const QString speedRatioKey = QStringLiteral("speedRatio");
} // namespace

QString TTSConfig::Voice::shortName() const
{
    // Looks for the full-width bracket: "小何（女）" gives "小何", while a name with an ASCII "(" stays
    // whole.
    const qsizetype bracket = name.indexOf(QStringLiteral("（"));
    return bracket < 0 ? name : name.left(bracket);
}

const QList<TTSConfig::Voice> &TTSConfig::availableVoices()
{
    // Has to keep at least one entry, with the default voice first, because effectiveVoice() falls
    // back to first().
    static const QList<Voice> voices = {
        {defaultVoiceType, QStringLiteral("小何（女）"), QStringLiteral("seed-tts-2.0")},
        {QStringLiteral("zh_male_shaonianzixin_uranus_bigtts"), QStringLiteral("少年（男）"),
         QStringLiteral("seed-tts-2.0")},
    };
    return voices;
}

QString TTSConfig::effectiveVoiceType() const
{
    return effectiveVoice().id;
}

TTSConfig::Voice TTSConfig::effectiveVoice() const
{
    for (const Voice &voice : availableVoices())
        if (voice.id == voiceType)
            return voice;
    return availableVoices().first(); // the default voice
}

YamlNode TTSConfig::toYaml() const
{
    YamlNode mapping = YamlNode::mapping();
    // Both credentials are written empty and not left out, since fromYaml() requires their keys.
    mapping.insert(appidKey, YamlNode::text(QString()));
    mapping.insert(apiKeyKey, YamlNode::text(QString()));
    // Writes the stored id, not the effective one, so saving does not replace a voice missing from
    // the list.
    mapping.insert(voiceTypeKey, YamlNode::text(voiceType));
    mapping.insert(speedRatioKey, YamlNode::real(speedRatio));
    return mapping;
}

TTSConfig TTSConfig::fromYaml(const YamlNode &document)
{
    const YamlDecoder decoder(document);
    TTSConfig config;
    config.appid = decoder.text(appidKey);
    config.apiKey = decoder.text(apiKeyKey);
    config.voiceType = decoder.text(voiceTypeKey);
    config.speedRatio = decoder.real(speedRatioKey);
    return config;
}
