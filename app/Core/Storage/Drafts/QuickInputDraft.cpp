#include "Core/Storage/Drafts/QuickInputDraft.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Drafts/DraftJsonKit.h"
#include "Core/Storage/Drafts/DraftJsonReader.h"

#include <QJsonArray>

namespace {
const QString textKey = QStringLiteral("text");
const QString originalTextBeforeAIKey = QStringLiteral("originalTextBeforeAI");
const QString attachmentsSnapshotBeforeAIKey = QStringLiteral("attachmentsSnapshotBeforeAI");
const QString pendingAttachmentDatesKey = QStringLiteral("pendingAttachmentDates");
const QString pendingAttachmentsKey = QStringLiteral("pendingAttachments");
const QString pendingAudioTranscriptsKey = QStringLiteral("pendingAudioTranscripts");
const QString pendingOriginalNamesKey = QStringLiteral("pendingOriginalNames");
const QString selectedMoodKey = QStringLiteral("selectedMood");
const QString selectedDateKey = QStringLiteral("selectedDate");
const QString activeRecordingPathKey = QStringLiteral("activeRecordingPath");
const QString editingMemoKey = QStringLiteral("editingMemo");
const QString editingMemoDateKey = QStringLiteral("editingMemoDate");
const QString updatedAtKey = QStringLiteral("updatedAt");
} // namespace

DraftStore::QuickInputDraft::QuickInputDraft(
    QString text, std::optional<QString> originalTextBeforeAI,
    std::optional<AttachmentsSnapshot> attachmentsSnapshotBeforeAI, QStringList pendingAttachments,
    QMap<QString, QDateTime> pendingAttachmentDates, TranscriptMap pendingAudioTranscripts,
    TextMap pendingOriginalNames, std::optional<qint64> selectedMood, QDateTime selectedDate,
    std::optional<QString> activeRecordingPath, std::optional<Memo> editingMemo,
    std::optional<QDateTime> editingMemoDate, QDateTime updatedAt)
    : text(std::move(text))
    , originalTextBeforeAI(std::move(originalTextBeforeAI))
    , attachmentsSnapshotBeforeAI(std::move(attachmentsSnapshotBeforeAI))
    , pendingAttachmentDates(std::move(pendingAttachmentDates))
    , pendingAttachments(std::move(pendingAttachments))
    , pendingAudioTranscripts(std::move(pendingAudioTranscripts))
    , pendingOriginalNames(std::move(pendingOriginalNames))
    , selectedMood(selectedMood)
    , selectedDate(std::move(selectedDate))
    , activeRecordingPath(std::move(activeRecordingPath))
    , editingMemo(std::move(editingMemo))
    , editingMemoDate(std::move(editingMemoDate))
    , updatedAt(std::move(updatedAt))
{
}

bool DraftStore::QuickInputDraft::hasContent() const
{
    return !TextKit::isBlank(text) || originalTextBeforeAI.has_value() || !pendingAttachments.isEmpty()
        || !pendingAudioTranscripts.isEmpty() || selectedMood.has_value() || activeRecordingPath.has_value();
}

QJsonObject DraftStore::QuickInputDraft::toJson() const
{
    QJsonObject object;
    object.insert(textKey, text);
    if (originalTextBeforeAI)
        object.insert(originalTextBeforeAIKey, *originalTextBeforeAI);
    if (attachmentsSnapshotBeforeAI)
        object.insert(attachmentsSnapshotBeforeAIKey, attachmentsSnapshotBeforeAI->toJson());
    object.insert(pendingAttachmentDatesKey, DraftJsonKit::dateMap(pendingAttachmentDates));
    object.insert(pendingAttachmentsKey, QJsonArray::fromStringList(pendingAttachments));
    object.insert(pendingAudioTranscriptsKey, DraftJsonKit::transcriptMap(pendingAudioTranscripts));
    object.insert(pendingOriginalNamesKey, DraftJsonKit::textMap(pendingOriginalNames));
    if (selectedMood)
        object.insert(selectedMoodKey, *selectedMood);
    object.insert(selectedDateKey, DraftJsonKit::date(selectedDate));
    if (activeRecordingPath)
        object.insert(activeRecordingPathKey, *activeRecordingPath);
    if (editingMemo)
        object.insert(editingMemoKey, editingMemo->toJson());
    if (editingMemoDate)
        object.insert(editingMemoDateKey, DraftJsonKit::date(*editingMemoDate));
    object.insert(updatedAtKey, DraftJsonKit::date(updatedAt));
    return object;
}

DraftStore::QuickInputDraft DraftStore::QuickInputDraft::fromJson(const QJsonObject &object)
{
    const DraftJsonReader reader(object);
    std::optional<AttachmentsSnapshot> snapshot;
    if (const std::optional<QJsonObject> snapshotObject = reader.optionalObject(attachmentsSnapshotBeforeAIKey))
        snapshot = AttachmentsSnapshot::fromJson(*snapshotObject);
    return QuickInputDraft(reader.string(textKey), reader.optionalString(originalTextBeforeAIKey), std::move(snapshot),
                           reader.stringList(pendingAttachmentsKey), reader.dateMapOrEmpty(pendingAttachmentDatesKey),
                           reader.transcriptMap(pendingAudioTranscriptsKey),
                           reader.textMapOrEmpty(pendingOriginalNamesKey), reader.optionalInteger(selectedMoodKey),
                           reader.date(selectedDateKey), reader.optionalString(activeRecordingPathKey),
                           reader.optionalMemo(editingMemoKey), reader.optionalDate(editingMemoDateKey),
                           reader.date(updatedAtKey));
}
