#pragma once

#include "Core/Models/HeaderNumber.h"
#include "Core/Models/HeaderText.h"
#include "Core/Models/MemoFrontmatter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>
#include <QUuid>

// One memo of one day, as every layer passes it around. A plain value: copies share nothing.
// `id` is a run-time identity (new on every construction, decoding or read) and takes no
// part in equality or hashing; `memoId` is the permanent identity stored in the file.
struct Memo {
    QUuid id = QUuid::createUuid();
    HeaderText memoId;
    HeaderNumber schemaVersion;
    HeaderText createdAt;
    HeaderText updatedAt;
    std::optional<QString> source;
    HeaderText sourceId;
    int seqNumber = 0;
    bool pinned = false;
    bool lockedOnTop = false;
    QString time;
    QStringList tags;
    HeaderNumber mood;
    QString body;
    QStringList attachments;
    TextMap attachmentDescriptions;
    TextMap originalNames;
    TranscriptMap audioTranscripts;

    static constexpr qint64 currentSchemaVersion = 2;

    // The blank memo used where a file cannot be parsed.
    static Memo empty(int seqNumber);
    // "memo_" followed by 32 lower-case hexadecimal digits.
    static QString makeMemoId();
    // ISO 8601 with offset and no fractions, in the time zone current when first used
    // ("2024-03-05T09:30:00+08:00"; a zero offset is "Z").
    static QString isoTimestamp(const QDateTime &instant);
    // The same text in the given time zone.
    static QString isoTimestamp(const QDateTime &instant, const QTimeZone &zone);
    // "HH:mm" in the current time zone.
    static QString timeString(const QDateTime &instant);
    static QString currentTimeString();

    // Built from a parsed file: every header field unchanged, a new id.
    static Memo fromFrontmatter(const MemoFrontmatter &frontmatter, const QString &body, int seqNumber);
    static Memo fromFrontmatter(MemoFrontmatter &&frontmatter, QString &&body, int seqNumber);
    MemoFrontmatter frontmatter() const;

    bool isExcludedFromTimeline() const;
    bool isEmpty() const;
    bool isHidden() const;

    // Compares the 17 stored fields; text under canonical equivalence.
    bool operator==(const Memo &other) const;

    // The keyed form drafts embed (JSON, field names as keys). The seven optional fields
    // are written only when present; every other field is always written and required
    // when reading. Decoding gives a new id.
    QJsonObject toJson() const;
    static Memo fromJson(const QJsonObject &object); // throws DecodingError
};
size_t qHash(const Memo &memo, size_t seed = 0);
