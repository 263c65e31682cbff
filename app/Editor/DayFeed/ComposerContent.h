#pragma once

#include "Core/Models/MemoFrontmatter.h"
#include "Core/Storage/Drafts/AttachmentsSnapshot.h"
#include "Core/Storage/Drafts/QuickInputContent.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Editor/DayFeed/ComposerEditContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What a send takes out of the composer, and a failed one puts back: the text, the kept
// pre-AI text, the pending attachments with their transcripts and file names, the mood, the
// memo edited in place and a recording left in the drafts' folder.
struct ComposerContent {
    QString text;
    std::optional<QString> originalTextBeforeAI;
    std::optional<DraftStore::AttachmentsSnapshot> attachmentsSnapshotBeforeAI;
    QStringList pendingAttachments;
    TranscriptMap pendingAudioTranscripts;
    TextMap pendingOriginalNames;
    std::optional<qint64> selectedMood;
    std::optional<ComposerEditContext> editContext;
    std::optional<QString> recordingPath;

    // `failed` put back into a composer holding `current`, typed after the send took it:
    // the failed text first and the newer typing after it, attachments and their names
    // joined, and where only one value fits (mood, kept text, edit, recording) the newer
    // one when there is one.
    static ComposerContent putBack(const ComposerContent &failed, const ComposerContent &current);
    // Each of `failed`, oldest first, put back before `current` as putBack() puts one: the
    // oldest text first, the newest value where only one fits.
    static ComposerContent putBackInOrder(const QList<ComposerContent> &failed, const ComposerContent &current);
    // What a saved draft holds. A memo edited in place expects on disk the file the draft
    // kept of it when the edit began (the memo itself when the draft kept none): a change
    // made elsewhere since is a conflict to report.
    static ComposerContent fromDraft(const DraftStore::QuickInputDraft &draft);
    // The same of the content record alone, without a recording.
    static ComposerContent fromRecord(const DraftStore::QuickInputContent &record);
    // The record a draft keeps of this content (the recording is the draft's own field).
    DraftStore::QuickInputContent toRecord() const;
};
