#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/Drafts/AttachmentsSnapshot.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a send makes of the composer: the memo's body, tags, attachments and transcripts.
namespace ComposerSubmission {

// The composer's content as a send reads it.
struct Input {
    QString text;
    std::optional<QString> originalTextBeforeAI;
    std::optional<DraftStore::AttachmentsSnapshot> attachmentsSnapshotBeforeAI;
    QStringList pendingAttachments;
    TranscriptMap pendingAudioTranscripts;
    QStringList quietTagSuggestions;
};

struct Output {
    // The text without attachment placeholders, trimmed ("附件记录" for attachments alone),
    // with the kept pre-AI text appended as a hidden comment.
    QString body;
    // The body's inline tags, else the first quiet suggestion.
    QStringList tags;
    QStringList attachments;
    // The transcripts of the chosen attachment source, unfiltered.
    TranscriptMap transcripts;
    // Neither visible text nor an attachment: a new memo would be blank.
    bool isBlank = false;
};

Output prepare(const Input &input);

// The composer text without attachment placeholders and U+FFFC, trimmed.
QString cleanedText(const QString &text);

// The edited memo: `memo` with the new body, tags (its visible tags, then the new ones,
// then its "_" tags), mood, attachments, their transcripts and the user's file names of
// newly added ones.
Memo editedMemo(const Memo &memo, const Output &output, const std::optional<qint64> &mood,
                const TextMap &pendingOriginalNames);

} // namespace ComposerSubmission
