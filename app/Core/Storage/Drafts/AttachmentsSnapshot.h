#pragma once

#include "Core/Models/MemoFrontmatter.h"
#include "Core/Storage/Drafts/DraftStore.h"

#include <QJsonObject>

// The composer's pending attachments and their transcripts as they stood before its
// last AI action; travels inside the quick-input draft.
struct DraftStore::AttachmentsSnapshot {
    QStringList attachments;
    TranscriptMap transcripts;

    AttachmentsSnapshot() = default;
    AttachmentsSnapshot(QStringList attachments, TranscriptMap transcripts);

    bool operator==(const AttachmentsSnapshot &other) const = default;

    QJsonObject toJson() const;
    static AttachmentsSnapshot fromJson(const QJsonObject &object); // throws DecodingError
};
