#pragma once

#include "Core/Models/HeaderNumber.h"
#include "Core/Models/HeaderText.h"
#include "Core/Models/MemoFrontmatter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSharedDataPointer>
#include <QTimeZone>
#include <QUuid>

// One memo of one day, as every layer passes it around. A plain value: a change to one copy
// never shows in another.
// `id` is a run-time identity (new on every construction, decoding or read) and takes no
// part in equality or hashing; `memoId` is the permanent identity stored in the file.
//
// The fields almost every memo lacks (its source id, attachments and what describes them)
// sit together in one block behind a single pointer, shared between copies until one of
// them changes it; a memo without any of them holds no block. They are read through const
// accessors, which never copy the block, and changed through set…() or edit…(), which give
// this memo its own block first. A reference from edit…() is for changing the memo at
// hand: copying the memo while still writing through it would change the copy too.
struct Memo {
    QUuid id = QUuid::createUuid();
    HeaderText memoId;
    HeaderNumber schemaVersion;
    HeaderText createdAt;
    HeaderText updatedAt;
    std::optional<QString> source;
    int seqNumber = 0;
    bool pinned = false;
    bool lockedOnTop = false;
    QString time;
    QStringList tags;
    HeaderNumber mood;
    QString body;

    const HeaderText &sourceId() const & { return extras().sourceId; }
    const QStringList &attachments() const & { return extras().attachments; }
    const TextMap &attachmentDescriptions() const & { return extras().attachmentDescriptions; }
    const TextMap &originalNames() const & { return extras().originalNames; }
    const TranscriptMap &audioTranscripts() const & { return extras().audioTranscripts; }
    // A temporary memo hands out copies, so that a loop over its list outlives it safely.
    HeaderText sourceId() const && { return extras().sourceId; }
    QStringList attachments() const && { return extras().attachments; }
    TextMap attachmentDescriptions() const && { return extras().attachmentDescriptions; }
    TextMap originalNames() const && { return extras().originalNames; }
    TranscriptMap audioTranscripts() const && { return extras().audioTranscripts; }

    void setSourceId(HeaderText sourceId);
    void setAttachments(QStringList attachments);
    void setAttachmentDescriptions(TextMap descriptions);
    void setOriginalNames(TextMap originalNames);
    void setAudioTranscripts(TranscriptMap transcripts);
    QStringList &editAttachments() { return editExtras().attachments; }
    TextMap &editAttachmentDescriptions() { return editExtras().attachmentDescriptions; }
    TextMap &editOriginalNames() { return editExtras().originalNames; }
    TranscriptMap &editAudioTranscripts() { return editExtras().audioTranscripts; }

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

private:
    struct Extras : QSharedData {
        HeaderText sourceId;
        QStringList attachments;
        TextMap attachmentDescriptions;
        TextMap originalNames;
        TranscriptMap audioTranscripts;
    };

    // The one empty block every memo without extras reads from; never written.
    static const Extras &noExtras();
    const Extras &extras() const { return m_extras ? *m_extras : noExtras(); }
    Extras &editExtras();
    template <typename Value>
    void setExtra(Value Extras::*field, Value value);
    bool equalExtras(const Memo &other) const;

    QSharedDataPointer<Extras> m_extras; // null: no extras
};
// Every loaded memo is one of these: a hundred thousand of them must stay small.
static_assert(sizeof(Memo) <= 200, "Memo grew: rarely present fields belong in Memo::Extras");
size_t qHash(const Memo &memo, size_t seed = 0);
