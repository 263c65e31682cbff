#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/Drafts/DraftStore.h"

#include <QDateTime>
#include <QJsonObject>
#include <optional>

// The unsaved edit of one memo in the focus editor, with the memo as it stood when the
// edit began (the baseline its save checks for conflicting changes).
struct DraftStore::FocusMemoDraft {
    std::optional<QString> memoId;
    std::optional<Memo> baseMemo;
    QString bodyText;
    QStringList tags;
    std::optional<qint64> mood;
    QStringList attachments;
    TranscriptMap audioTranscripts;
    TextMap originalNames;
    // A file in the recordings folder; DraftStore drops any other path when loading.
    std::optional<QString> activeRecordingPath;
    QDateTime updatedAt;

    FocusMemoDraft() = default;
    FocusMemoDraft(QString bodyText, std::optional<QString> memoId, std::optional<Memo> baseMemo, QStringList tags,
                   std::optional<qint64> mood, QStringList attachments, TranscriptMap audioTranscripts,
                   TextMap originalNames, std::optional<QString> activeRecordingPath, QDateTime updatedAt);

    // Whether the draft holds an edit worth keeping: a running recording, non-blank body
    // text, tags, a mood, attachments or transcripts. Identity, baseline, original names
    // and the timestamp do not count.
    bool hasChanges() const;

    bool operator==(const FocusMemoDraft &other) const = default;

    QJsonObject toJson() const;
    static FocusMemoDraft fromJson(const QJsonObject &object); // throws DecodingError
};
