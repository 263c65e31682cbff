/*
 * Merges composer contents and converts them to and from the record a draft stores. joined() holds
 * the merging rule, and joinedInOrder() applies it along a list. fromRecord() and toRecord()
 * mirror each other field by field, so a new field belongs in both and in joined(), and in
 * hasContent() if losing it would matter. The recording path is not in the record; fromDraft()
 * adds it from the draft itself.
 */
#include "Editor/DayFeed/ComposerContent.h"

#include "Core/Extensions/TextKit.h"

namespace {

// Tests for presence, not for content: a newer mood of 0 still wins over an older one.
template <typename T>
std::optional<T> newerOr(const std::optional<T> &newer, const std::optional<T> &older)
{
    return newer ? newer : older;
}

} // namespace

ComposerContent ComposerContent::joined(const ComposerContent &older, const ComposerContent &newer)
{
    ComposerContent result;
    // The blank line goes in only between two texts: "a" and "b" give "a\n\nb", while "" and "b"
    // give "b". Only emptiness is tested, so a text of mere spaces still counts as one.
    if (older.text.isEmpty())
        result.text = newer.text;
    else if (newer.text.isEmpty())
        result.text = older.text;
    else
        result.text = older.text + QStringLiteral("\n\n") + newer.text;
    // The kept text and its snapshot belong together.
    if (newer.originalTextBeforeAI) {
        result.originalTextBeforeAI = newer.originalTextBeforeAI;
        // Taken over even when empty: an older snapshot must not end up beside a newer kept text.
        result.attachmentsSnapshotBeforeAI = newer.attachmentsSnapshotBeforeAI;
    } else {
        result.originalTextBeforeAI = older.originalTextBeforeAI;
        result.attachmentsSnapshotBeforeAI = older.attachmentsSnapshotBeforeAI;
    }
    // Older names first, repeated ones skipped: [a, b] and [b, c] give [a, b, c].
    result.pendingAttachments = older.pendingAttachments;
    for (const QString &name : newer.pendingAttachments) {
        if (!result.pendingAttachments.contains(name))
            result.pendingAttachments.append(name);
    }
    // Joined, the newer value winning for a name in both.
    result.pendingAudioTranscripts = older.pendingAudioTranscripts;
    result.pendingAudioTranscripts.insert(newer.pendingAudioTranscripts);
    result.pendingOriginalNames = older.pendingOriginalNames;
    result.pendingOriginalNames.insert(newer.pendingOriginalNames);
    result.selectedMood = newerOr(newer.selectedMood, older.selectedMood);
    result.editContext = newerOr(newer.editContext, older.editContext);
    result.recordingPath = newerOr(newer.recordingPath, older.recordingPath);
    return result;
}

// With older [a, b] and newer c, this joins b with c, then a with that result, so the text reads
// a, b, c and a single-valued field comes from the latest content that has one. With no older
// content, `newer` comes back unchanged.
ComposerContent ComposerContent::joinedInOrder(const QList<ComposerContent> &older, const ComposerContent &newer)
{
    // From the newest: each older one goes in front of what the newer ones made.
    ComposerContent result = newer;
    for (auto it = older.crbegin(); it != older.crend(); ++it)
        result = joined(*it, result);
    return result;
}

bool ComposerContent::hasContent() const
{
    // The kept text counts by its presence alone, even if it is empty. Original names are left
    // out, as they only describe attachments.
    return !TextKit::isBlank(text) || originalTextBeforeAI || !pendingAttachments.isEmpty()
        || !pendingAudioTranscripts.isEmpty() || selectedMood || recordingPath;
}

ComposerContent ComposerContent::fromDraft(const DraftStore::QuickInputDraft &draft)
{
    ComposerContent content = fromRecord(draft.content());
    content.recordingPath = draft.activeRecordingPath;
    return content;
}

ComposerContent ComposerContent::fromRecord(const DraftStore::QuickInputContent &record)
{
    ComposerContent content;
    content.text = record.text;
    content.originalTextBeforeAI = record.originalTextBeforeAI;
    content.attachmentsSnapshotBeforeAI = record.attachmentsSnapshotBeforeAI;
    content.pendingAttachments = record.pendingAttachments;
    content.pendingAudioTranscripts = record.pendingAudioTranscripts;
    content.pendingOriginalNames = record.pendingOriginalNames;
    content.selectedMood = record.selectedMood;
    // An edit needs both the memo and its day; with only one of them the content is read as not
    // editing.
    if (record.editingMemo && record.editingMemoDate)
        content.editContext = ComposerEditContext{record.editingMemoDate->date(), *record.editingMemo,
                                                  record.editingMemoBaseline.value_or(*record.editingMemo)};
    return content;
}

DraftStore::QuickInputContent ComposerContent::toRecord() const
{
    DraftStore::QuickInputContent record;
    record.text = text;
    record.originalTextBeforeAI = originalTextBeforeAI;
    record.attachmentsSnapshotBeforeAI = attachmentsSnapshotBeforeAI;
    record.pendingAttachments = pendingAttachments;
    record.pendingAudioTranscripts = pendingAudioTranscripts;
    record.pendingOriginalNames = pendingOriginalNames;
    record.selectedMood = selectedMood;
    if (editContext) {
        // The baseline is stored only when it differs from the memo; fromRecord() fills a missing
        // one with the memo, so both cases survive the round trip.
        record.editingMemo = editContext->memo;
        // The file the edit started from, which a restart must expect on disk as this run does.
        if (editContext->baseline != editContext->memo)
            record.editingMemoBaseline = editContext->baseline;
        // The record holds a date with a time, of which fromRecord() takes back only the day.
        record.editingMemoDate = editContext->date.startOfDay();
    }
    return record;
}
