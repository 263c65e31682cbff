/*
 * Turns the composer's content into what a send saves, in two steps. prepare picks the source of
 * the attachments, cleans the text and derives body and tags; for an edit, editedMemo then lays
 * that output over a copy of the existing memo. prepare hands the transcripts on unfiltered, and
 * editedMemo keeps those whose attachment is in the output.
 */
#include "Editor/DayFeed/ComposerSubmission.h"

#include "Core/MemoTextSanitizer.h"
#include "Core/MemoTextUtilities.h"
#include "Core/PendingMemoAttachments.h"
#include "Core/TagParser.h"
#include "Core/TagUtilities.h"

namespace ComposerSubmission {

QString cleanedText(const QString &text)
{
    return MemoTextSanitizer::removingAttachmentPlaceholders(text, true);
}

Output prepare(const ComposerContent &content, const QStringList &quietTagSuggestions)
{
    Output output;
    // An AI rewrite after the attachments were taken out of the composer: the snapshot
    // still holds them.
    const bool fromSnapshot =
        content.pendingAttachments.isEmpty() && content.attachmentsSnapshotBeforeAI && content.originalTextBeforeAI;
    const QStringList &chosen =
        fromSnapshot ? content.attachmentsSnapshotBeforeAI->attachments : content.pendingAttachments;
    output.transcripts = fromSnapshot ? content.attachmentsSnapshotBeforeAI->transcripts : content.pendingAudioTranscripts;
    output.attachments = PendingMemoAttachments::merged(chosen, output.transcripts);

    QString text = cleanedText(content.text);
    output.isBlank = text.isEmpty() && output.attachments.isEmpty();
    if (text.isEmpty() && !output.attachments.isEmpty())
        text = QStringLiteral("附件记录");
    if (content.originalTextBeforeAI)
        text = MemoTextUtilities::appendOriginal(*content.originalTextBeforeAI, text);
    output.body = text;

    output.tags = TagParser::tags(text);
    if (output.tags.isEmpty() && !quietTagSuggestions.isEmpty())
        output.tags = {quietTagSuggestions.first()};
    return output;
}

Memo editedMemo(const Memo &memo, const Output &output, const std::optional<qint64> &mood,
                const TextMap &pendingOriginalNames)
{
    Memo edited = memo;
    edited.body = output.body;
    QStringList visible;
    QStringList reserved;
    for (const QString &tag : memo.tags)
        (tag.startsWith(u'_') ? reserved : visible).append(tag);
    // A visible tag of the memo stays even when the new text no longer has it. With memo tags a
    // and _x and the new tag b, the result is a, b, _x.
    QStringList tags = TagUtilities::uniqueTags(visible + output.tags);
    for (const QString &tag : reserved) {
        // A "_" tag also written in the text is already in the list and must not come twice.
        if (!output.tags.contains(tag))
            tags.append(tag);
    }
    edited.tags = tags;
    // Replaced even when empty: no mood clears the memo's old one.
    edited.mood = mood;
    edited.setAttachments(output.attachments);
    TranscriptMap transcripts;
    for (auto it = output.transcripts.cbegin(); it != output.transcripts.cend(); ++it) {
        if (output.attachments.contains(it.key()))
            transcripts.insert(it.key(), it.value());
    }
    edited.setAudioTranscripts(transcripts);
    for (auto it = pendingOriginalNames.cbegin(); it != pendingOriginalNames.cend(); ++it) {
        // A name whose file was removed again before the send is left out; the rest join the names
        // copied from the memo.
        if (output.attachments.contains(it.key()))
            edited.editOriginalNames().insert(it.key(), it.value());
    }
    return edited;
}

} // namespace ComposerSubmission
