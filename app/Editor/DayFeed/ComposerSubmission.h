#pragma once

#include "Core/Models/Memo.h"
#include "Editor/DayFeed/ComposerContent.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a send makes of the composer: the memo's body, tags, attachments and transcripts.
namespace ComposerSubmission {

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

// The memo a send makes of `content`; the first quiet suggestion tags a text without tags.
Output prepare(const ComposerContent &content, const QStringList &quietTagSuggestions);

// The composer text without attachment placeholders and U+FFFC, trimmed.
QString cleanedText(const QString &text);

// The edited memo: `memo` with the new body, tags (its visible tags, then the new ones,
// then its "_" tags), mood, attachments, their transcripts and the user's file names of
// newly added ones.
Memo editedMemo(const Memo &memo, const Output &output, const std::optional<qint64> &mood,
                const TextMap &pendingOriginalNames);

} // namespace ComposerSubmission
