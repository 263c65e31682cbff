#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/Drafts/AttachmentsSnapshot.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/QuickInputContent.h"
#include "Core/Storage/Drafts/SendsOnTheirWay.h"

#include <QDateTime>
#include <QJsonObject>
#include <optional>

// The whole unsaved state of the day feed's composer: text, pending attachments, mood,
// the day shown, a running recording and the memo being edited in place.
struct DraftStore::QuickInputDraft {
    QString text;
    std::optional<QString> originalTextBeforeAI;
    std::optional<AttachmentsSnapshot> attachmentsSnapshotBeforeAI;
    // The days the draft names are calendar days: each value's date(), which reads back the
    // same in whatever zone the next start runs (a value comes back as the day's first instant).
    // The day under which each pending attachment's file was stored.
    QMap<QString, QDateTime> pendingAttachmentDates;
    QStringList pendingAttachments;
    TranscriptMap pendingAudioTranscripts;
    TextMap pendingOriginalNames;
    std::optional<qint64> selectedMood;
    QDateTime selectedDate;
    // A file in the recordings folder; DraftStore drops any other path when loading.
    std::optional<QString> activeRecordingPath;
    std::optional<Memo> editingMemo;
    // The memo's file as it was when the edit began, where that differs from editingMemo (an
    // editor hands over its working copy): what a save of the restored edit expects on disk.
    // Absent, editingMemo is that copy.
    std::optional<Memo> editingMemoBaseline;
    std::optional<QDateTime> editingMemoDate;
    QDateTime updatedAt;
    // While sends of the composer were on their way: each of them and the composer's own
    // content, which the fields above hold merged. Absent otherwise, and in drafts of builds
    // that kept no such record: those read as the fields above say.
    std::optional<SendsOnTheirWay> sendsOnTheirWay;

    QuickInputDraft() = default;
    QuickInputDraft(QString text, std::optional<QString> originalTextBeforeAI,
                    std::optional<AttachmentsSnapshot> attachmentsSnapshotBeforeAI, QStringList pendingAttachments,
                    QMap<QString, QDateTime> pendingAttachmentDates, TranscriptMap pendingAudioTranscripts,
                    TextMap pendingOriginalNames, std::optional<qint64> selectedMood, QDateTime selectedDate,
                    std::optional<QString> activeRecordingPath, std::optional<Memo> editingMemo,
                    std::optional<QDateTime> editingMemoDate, QDateTime updatedAt,
                    std::optional<Memo> editingMemoBaseline = std::nullopt);

    // Something the user would lose: non-blank text, a pre-AI text, pending attachments or
    // transcripts, a mood, a running recording or a send on its way. The memo being edited,
    // the snapshot and the dates alone are not worth a draft.
    bool hasContent() const;

    // The fields a send takes out of the composer.
    QuickInputContent content() const;
    // Whether a start would have `content` back from this draft: as what the composer held,
    // or as a send it names whose memo is not written.
    bool holds(const QuickInputContent &content) const;
    void setContent(const QuickInputContent &content);

    bool operator==(const QuickInputDraft &other) const = default;

    QJsonObject toJson() const;
    // Throws DecodingError. A record of sends on their way that does not read is left out:
    // the merged fields still hold every one of them.
    static QuickInputDraft fromJson(const QJsonObject &object);
};
