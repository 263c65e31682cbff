#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class YamlNode;

// The user's tag appearance, stored as "tags.yaml": a colour code ("#" and six
// hexadecimal digits) and an emoji per tag, and the order of sibling tags in the sidebar.
// Tags are full tag texts without "#" ("parent/child"), kept in NFC so that canonically
// equal spellings of a tag share one entry.
struct TagConfig {
    enum class SortMode {
        latestDate, // stored as "date"
        count,      // "count"
        name,       // "name"
        activity,   // "activity"
    };

    QMap<QString, QString> colors;
    QMap<QString, QString> emojis;
    SortMode sortMode = SortMode::latestDate;

    bool operator==(const TagConfig &) const = default;

    static QString storedValue(SortMode mode);
    // The mode stored as `value`, or nothing for any other text.
    static std::optional<SortMode> sortModeFromStoredValue(const QString &value);
    static QList<SortMode> allSortModes();

    // Keys colors, emojis, sortMode, all three always.
    YamlNode toYaml() const;
    // All three keys required; a value of another type or an unknown sort mode throws
    // DecodingError.
    static TagConfig fromYaml(const YamlNode &document);
};
