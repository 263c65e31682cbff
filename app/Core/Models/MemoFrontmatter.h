#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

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

    bool operator==(const MemoFrontmatter &other) const;
};
size_t qHash(const MemoFrontmatter &frontmatter, size_t seed = 0);
