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

    // `older` joined with `newer`: the older text first and the newer after it, attachments
    // and their names joined, and where only one value fits (mood, kept text, edit,
    // recording) the newer one when there is one. For texts of one target (a draft and what
    // was typed while it was read), and for the draft's merged fields older readers take.
    static ComposerContent joined(const ComposerContent &older, const ComposerContent &newer);
    // Each of `older`, oldest first, joined before `newer` as joined() joins one.
    static ComposerContent joinedInOrder(const QList<ComposerContent> &older, const ComposerContent &newer);
    // Something the user would lose, as a draft counts it: a memo edited without text is not.
    bool hasContent() const;
    // What a saved draft holds. A memo edited in place expects on disk the file the draft
    // kept of it when the edit began (the memo itself when the draft kept none): a change
    // made elsewhere since is a conflict to report.
    static ComposerContent fromDraft(const DraftStore::QuickInputDraft &draft);
    // The same of the content record alone, without a recording.
    static ComposerContent fromRecord(const DraftStore::QuickInputContent &record);
    // The record a draft keeps of this content (the recording is the draft's own field).
    DraftStore::QuickInputContent toRecord() const;
};
