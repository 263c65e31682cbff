#include "Editor/DayFeed/ComposerContent.h"

namespace {

template <typename T>
std::optional<T> newerOr(const std::optional<T> &newer, const std::optional<T> &older)
{
    return newer ? newer : older;
}

} // namespace

ComposerContent ComposerContent::putBack(const ComposerContent &failed, const ComposerContent &current)
{
    ComposerContent result;
    if (failed.text.isEmpty())
        result.text = current.text;
    else if (current.text.isEmpty())
        result.text = failed.text;
    else
        result.text = failed.text + QStringLiteral("\n\n") + current.text;
    // The kept text and its snapshot belong together.
    if (current.originalTextBeforeAI) {
        result.originalTextBeforeAI = current.originalTextBeforeAI;
        result.attachmentsSnapshotBeforeAI = current.attachmentsSnapshotBeforeAI;
    } else {
        result.originalTextBeforeAI = failed.originalTextBeforeAI;
        result.attachmentsSnapshotBeforeAI = failed.attachmentsSnapshotBeforeAI;
    }
    result.pendingAttachments = failed.pendingAttachments;
    for (const QString &name : current.pendingAttachments) {
        if (!result.pendingAttachments.contains(name))
            result.pendingAttachments.append(name);
    }
    // Joined, the newer value winning for a name in both.
    result.pendingAudioTranscripts = failed.pendingAudioTranscripts;
    result.pendingAudioTranscripts.insert(current.pendingAudioTranscripts);
    result.pendingOriginalNames = failed.pendingOriginalNames;
    result.pendingOriginalNames.insert(current.pendingOriginalNames);
    result.selectedMood = newerOr(current.selectedMood, failed.selectedMood);
    result.editContext = newerOr(current.editContext, failed.editContext);
    result.recordingPath = newerOr(current.recordingPath, failed.recordingPath);
    return result;
}

ComposerContent ComposerContent::putBackInOrder(const QList<ComposerContent> &failed, const ComposerContent &current)
{
    // From the newest: each older one goes in front of what the newer ones made.
    ComposerContent result = current;
    for (auto it = failed.crbegin(); it != failed.crend(); ++it)
        result = putBack(*it, result);
    return result;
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
        record.editingMemo = editContext->memo;
        // The file the edit started from, which a restart must expect on disk as this run does.
        if (editContext->baseline != editContext->memo)
            record.editingMemoBaseline = editContext->baseline;
        record.editingMemoDate = editContext->date.startOfDay();
    }
    return record;
}
