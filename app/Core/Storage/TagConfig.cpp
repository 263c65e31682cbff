/*
 * Converts the tag settings, a colour and an emoji map keyed by tag plus a sort mode, to a YAML
 * mapping and back. Both directions use the same key constants and storedValue(), so they agree on
 * the format. Reading is strict: a missing map or an unknown sort mode throws instead of falling
 * back to a default.
 */
#include "Core/Storage/TagConfig.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlNode.h"

namespace {
const QString colorsKey = QStringLiteral("colors");
const QString emojisKey = QStringLiteral("emojis");
const QString sortModeKey = QStringLiteral("sortMode");

YamlNode textMapNode(const QMap<QString, QString> &map)
{
    YamlNode node = YamlNode::mapping();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        node.insert(it.key(), YamlNode::text(it.value()));
    return node;
}

QMap<QString, QString> requiredTagMap(const YamlDecoder &decoder, const QString &key)
{
    const std::optional<QMap<QString, QString>> stored = decoder.optionalTextMap(key);
    if (!stored)
        throw DecodingError::missingKey(key);
    QMap<QString, QString> byTag;
    // Keys that differ only in Unicode composition merge into one, and the later in map order
    // wins: "e" plus U+0301 sorts before U+00E9, so the value of the composed key stays.
    for (auto it = stored->cbegin(); it != stored->cend(); ++it)
        byTag.insert(TextKit::nfc(it.key()), it.value());
    return byTag;
}
} // namespace

QString TagConfig::storedValue(SortMode mode)
{
    switch (mode) {
    case SortMode::latestDate:
        // The stored word differs from the enumerator's name; changing it would make existing
        // files unreadable.
        return QStringLiteral("date");
    case SortMode::count:
        return QStringLiteral("count");
    case SortMode::name:
        return QStringLiteral("name");
    case SortMode::activity:
        return QStringLiteral("activity");
    }
    return QString();
}

std::optional<TagConfig::SortMode> TagConfig::sortModeFromStoredValue(const QString &value)
{
    // Searches the listed modes for an exact match, so "Date" is not accepted for "date".
    for (SortMode mode : allSortModes())
        if (storedValue(mode) == value)
            return mode;
    return std::nullopt;
}

QList<TagConfig::SortMode> TagConfig::allSortModes()
{
    // A mode left out here could still be written but not read back.
    return {SortMode::latestDate, SortMode::count, SortMode::name, SortMode::activity};
}

YamlNode TagConfig::toYaml() const
{
    YamlNode mapping = YamlNode::mapping();
    mapping.insert(colorsKey, textMapNode(colors));
    mapping.insert(emojisKey, textMapNode(emojis));
    mapping.insert(sortModeKey, YamlNode::text(storedValue(sortMode)));
    return mapping;
}

TagConfig TagConfig::fromYaml(const YamlNode &document)
{
    const YamlDecoder decoder(document);
    TagConfig config;
    config.colors = requiredTagMap(decoder, colorsKey);
    config.emojis = requiredTagMap(decoder, emojisKey);
    const QString stored = decoder.text(sortModeKey);
    const std::optional<SortMode> mode = sortModeFromStoredValue(stored);
    if (!mode)
        throw DecodingError::invalidValue(sortModeKey, stored);
    config.sortMode = *mode;
    return config;
}
