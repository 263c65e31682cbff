#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class YamlNode;

using TextMap = QMap<QString, QString>;
using TranscriptMap = QMap<QString, AudioTranscript>;

// The stored header of a memo file: the memo's fields without its run-time id,
// its number (from the file name) and its body.
struct MemoFrontmatter {
    std::optional<qint64> schemaVersion;
    std::optional<QString> memoId;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> source;
    std::optional<QString> sourceId;
    QString time = QStringLiteral("00:00");
    QStringList tags;
    std::optional<qint64> mood;
    bool pinned = false;
    bool lockedOnTop = false;
    QStringList attachments;
    TextMap attachmentDescriptions;
    TextMap originalNames;
    TranscriptMap audioTranscripts;

    // Every field, with texts under canonical equivalence and maps as sets of pairs.
    bool operator==(const MemoFrontmatter &other) const;

    // The header's YAML form, keys in file order with their snake_case names
    // (schema_version, id, created_at, updated_at, source, source_id, time, tags, mood,
    // pinned, lock_on_top, attachments, attachment_descriptions, original_names,
    // audio_transcripts). Absent optionals, false flags and empty lists and maps are
    // left out; `time` is always written.
    YamlNode toYaml() const;
    // Reads the keys above from a mapping (others are ignored; null reads as missing and
    // a missing key gives the field's default). Throws DecodingError.
    static MemoFrontmatter fromYaml(const YamlNode &document);
};
size_t qHash(const MemoFrontmatter &frontmatter, size_t seed = 0);
