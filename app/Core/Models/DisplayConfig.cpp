/*
 * Maps the display preferences to a YAML mapping and back. Writing puts out the fields as they
 * stand, while reading brings the font sizes into range and fills in what may be missing. Reading
 * starts from a default record and overwrites it field by field, so an exception leaves the caller
 * with no half-read record.
 */
#include "Core/Models/DisplayConfig.h"

#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlNode.h"

#include <algorithm>
#include <cmath>

namespace {
const QString tagFontSizeKey = QStringLiteral("tagFontSize");
const QString bodyFontSizeKey = QStringLiteral("bodyFontSize");
const QString seriesNumberAscendingKey = QStringLiteral("seriesNumberAscending");
const QString defaultShowsSeriesNumberKey = QStringLiteral("defaultShowsSeriesNumber");
const QString linkDisplayModeKey = QStringLiteral("linkDisplayMode");

// A file edited by hand may hold any number; the views draw only sizes in the settings' range.
double boundedSize(double stored, double minimum, double maximum, double fallback)
{
    // NaN must be caught first: its comparisons are false, so clamp would hand it back. Infinities
    // need no such check, as clamp turns them into the nearer bound.
    if (std::isnan(stored))
        return fallback;
    return std::clamp(stored, minimum, maximum);
}
} // namespace

YamlNode DisplayConfig::toYaml() const
{
    YamlNode mapping = YamlNode::mapping();
    mapping.insert(tagFontSizeKey, YamlNode::real(tagFontSize));
    mapping.insert(bodyFontSizeKey, YamlNode::real(bodyFontSize));
    mapping.insert(seriesNumberAscendingKey, YamlNode::boolean(seriesNumberAscending));
    mapping.insert(defaultShowsSeriesNumberKey, YamlNode::boolean(defaultShowsSeriesNumber));
    mapping.insert(linkDisplayModeKey, YamlNode::text(LinkDisplayModeKit::storedValue(linkDisplayMode)));
    return mapping;
}

DisplayConfig DisplayConfig::fromYaml(const YamlNode &document)
{
    const YamlDecoder decoder(document);
    DisplayConfig config;
    // The field still holds its default when passed as the fallback. A stored tag size of 30
    // becomes 20, 5 becomes 10, and NaN becomes 12.
    config.tagFontSize =
        boundedSize(decoder.real(tagFontSizeKey), minimumTagFontSize, maximumTagFontSize, config.tagFontSize);
    config.bodyFontSize =
        boundedSize(decoder.real(bodyFontSizeKey), minimumBodyFontSize, maximumBodyFontSize, config.bodyFontSize);
    config.seriesNumberAscending = decoder.optionalBoolean(seriesNumberAscendingKey).value_or(false);
    config.defaultShowsSeriesNumber = decoder.optionalBoolean(defaultShowsSeriesNumberKey).value_or(false);
    // A missing mode keeps the default, but an unknown one rejects the whole record, even when the
    // sizes were read well.
    if (const std::optional<QString> stored = decoder.optionalText(linkDisplayModeKey)) {
        const std::optional<LinkDisplayMode> mode = LinkDisplayModeKit::fromStoredValue(*stored);
        if (!mode)
            throw DecodingError::invalidValue(linkDisplayModeKey, *stored);
        config.linkDisplayMode = *mode;
    }
    return config;
}
