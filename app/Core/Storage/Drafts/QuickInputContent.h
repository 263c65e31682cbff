#pragma once

#include "Core/Models/Memo.h"
#include "Core/Models/MemoFrontmatter.h"
#include "Core/Storage/Drafts/AttachmentsSnapshot.h"
#include "Core/Storage/Drafts/DraftStore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class JsonDecoder;

// What the composer holds that a send takes out of it: the text, the kept pre-AI text with
// its snapshot, the pending attachments with their transcripts and file names, the mood and
// the memo edited in place. The quick-input draft holds one in its own fields; a send still
// on its way keeps what it took as another, under the same JSON member names.
struct DraftStore::QuickInputContent {
    QString text;
    std::optional<QString> originalTextBeforeAI;
    std::optional<AttachmentsSnapshot> attachmentsSnapshotBeforeAI;
    QStringList pendingAttachments;
    TranscriptMap pendingAudioTranscripts;
    TextMap pendingOriginalNames;
    std::optional<qint64> selectedMood;
    std::optional<Memo> editingMemo;
    // Where it differs from editingMemo: the file the edit started from.
    std::optional<Memo> editingMemoBaseline;
    // The day of editingMemo: its date(), the calendar day whatever the zone it is read in.
    std::optional<QDateTime> editingMemoDate;

    bool operator==(const QuickInputContent &other) const = default;

    // Every stored attachment name it uses: pending, transcribed or kept in the snapshot.
    QSet<QString> attachmentNames() const;

    // An absent optional field is left out.
    QJsonObject toJson() const;
    // "text", "pendingAttachments" and "pendingAudioTranscripts" are required. Throws
    // DecodingError.
    static QuickInputContent fromJson(const JsonDecoder &decoder);
};
