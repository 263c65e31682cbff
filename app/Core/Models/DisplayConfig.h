#pragma once

#include "Core/Models/LinkDisplayMode.h"

class YamlNode;

// The user's display preferences for memos, stored as "display-config.yaml".
struct DisplayConfig {
    // The sizes the settings offer, and so the sizes the views are laid out for.
    static constexpr double minimumTagFontSize = 10;
    static constexpr double maximumTagFontSize = 20;
    static constexpr double minimumBodyFontSize = 12;
    static constexpr double maximumBodyFontSize = 24;

    double tagFontSize = 12;    // points
    double bodyFontSize = 14;   // points
    // false counts down (the newest memo has the highest number), true counts up.
    bool seriesNumberAscending = false;
    // Show the series number in the card's lower right corner without being asked.
    bool defaultShowsSeriesNumber = false;
    LinkDisplayMode linkDisplayMode = LinkDisplayMode::text;

    static DisplayConfig defaultConfig() { return DisplayConfig(); }

    bool operator==(const DisplayConfig &other) const = default;

    // All five keys in field order: tagFontSize, bodyFontSize, seriesNumberAscending,
    // defaultShowsSeriesNumber, linkDisplayMode.
    YamlNode toYaml() const;
    // The two font sizes are required (any YAML number, read within the sizes above; a
    // size that is not a number reads as its default); the flags default to false and
    // the link mode to text when missing or null; other keys are ignored. Throws
    // DecodingError for a missing font size, a value of another type or an unknown link
    // mode, so that the caller falls back to the whole default record.
    static DisplayConfig fromYaml(const YamlNode &document);
};
