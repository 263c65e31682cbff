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

ComposerContent ComposerContent::fromDraft(const DraftStore::QuickInputDraft &draft)
{
    ComposerContent content;
    content.text = draft.text;
    content.originalTextBeforeAI = draft.originalTextBeforeAI;
    content.attachmentsSnapshotBeforeAI = draft.attachmentsSnapshotBeforeAI;
    content.pendingAttachments = draft.pendingAttachments;
    content.pendingAudioTranscripts = draft.pendingAudioTranscripts;
    content.pendingOriginalNames = draft.pendingOriginalNames;
    content.selectedMood = draft.selectedMood;
    content.recordingPath = draft.activeRecordingPath;
    if (draft.editingMemo && draft.editingMemoDate)
        content.editContext = ComposerEditContext{draft.editingMemoDate->date(), *draft.editingMemo,
                                                  draft.editingMemoBaseline.value_or(*draft.editingMemo)};
    return content;
}
