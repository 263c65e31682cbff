#include "Core/Storage/Drafts/QuickInputDraft.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Drafts/DraftJsonKit.h"
#include "Core/Models/JsonDecoder.h"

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
const QString editingMemoBaselineKey = QStringLiteral("editingMemoBaseline");
const QString editingMemoDateKey = QStringLiteral("editingMemoDate");
const QString updatedAtKey = QStringLiteral("updatedAt");
} // namespace

DraftStore::QuickInputDraft::QuickInputDraft(
    QString textValue, std::optional<QString> originalTextBeforeAIValue,
    std::optional<AttachmentsSnapshot> attachmentsSnapshotBeforeAIValue, QStringList pendingAttachmentsValue,
    QMap<QString, QDateTime> pendingAttachmentDatesValue, TranscriptMap pendingAudioTranscriptsValue,
    TextMap pendingOriginalNamesValue, std::optional<qint64> selectedMoodValue, QDateTime selectedDateValue,
    std::optional<QString> activeRecordingPathValue, std::optional<Memo> editingMemoValue,
    std::optional<QDateTime> editingMemoDateValue, QDateTime updatedAtValue,
    std::optional<Memo> editingMemoBaselineValue)
    : text(std::move(textValue))
    , originalTextBeforeAI(std::move(originalTextBeforeAIValue))
    , attachmentsSnapshotBeforeAI(std::move(attachmentsSnapshotBeforeAIValue))
    , pendingAttachmentDates(std::move(pendingAttachmentDatesValue))
    , pendingAttachments(std::move(pendingAttachmentsValue))
    , pendingAudioTranscripts(std::move(pendingAudioTranscriptsValue))
    , pendingOriginalNames(std::move(pendingOriginalNamesValue))
    , selectedMood(selectedMoodValue)
    , selectedDate(std::move(selectedDateValue))
    , activeRecordingPath(std::move(activeRecordingPathValue))
    , editingMemo(std::move(editingMemoValue))
    , editingMemoBaseline(std::move(editingMemoBaselineValue))
    , editingMemoDate(std::move(editingMemoDateValue))
    , updatedAt(std::move(updatedAtValue))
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
    object.insert(pendingAttachmentDatesKey, DraftJsonKit::datesObject(pendingAttachmentDates));
    object.insert(pendingAttachmentsKey, QJsonArray::fromStringList(pendingAttachments));
    object.insert(pendingAudioTranscriptsKey, DraftJsonKit::transcriptsObject(pendingAudioTranscripts));
    object.insert(pendingOriginalNamesKey, DraftJsonKit::textsObject(pendingOriginalNames));
    if (selectedMood)
        object.insert(selectedMoodKey, *selectedMood);
    object.insert(selectedDateKey, DraftJsonKit::dateValue(selectedDate));
    if (activeRecordingPath)
        object.insert(activeRecordingPathKey, *activeRecordingPath);
    if (editingMemo)
        object.insert(editingMemoKey, editingMemo->toJson());
    if (editingMemoBaseline)
        object.insert(editingMemoBaselineKey, editingMemoBaseline->toJson());
    if (editingMemoDate)
        object.insert(editingMemoDateKey, DraftJsonKit::dateValue(*editingMemoDate));
    object.insert(updatedAtKey, DraftJsonKit::dateValue(updatedAt));
    return object;
}

DraftStore::QuickInputDraft DraftStore::QuickInputDraft::fromJson(const QJsonObject &object)
{
    const JsonDecoder decoder(object);
    std::optional<AttachmentsSnapshot> snapshot;
    if (const std::optional<JsonDecoder> snapshotObject = decoder.optionalObject(attachmentsSnapshotBeforeAIKey))
        snapshot = AttachmentsSnapshot::fromJson(snapshotObject->object());
    return QuickInputDraft(
        decoder.text(textKey), decoder.optionalText(originalTextBeforeAIKey), std::move(snapshot),
        decoder.textList(pendingAttachmentsKey), DraftJsonKit::datesOrEmpty(decoder, pendingAttachmentDatesKey),
        DraftJsonKit::transcripts(decoder, pendingAudioTranscriptsKey),
        DraftJsonKit::textsOrEmpty(decoder, pendingOriginalNamesKey), decoder.optionalInteger(selectedMoodKey),
        DraftJsonKit::date(decoder, selectedDateKey), decoder.optionalText(activeRecordingPathKey),
        DraftJsonKit::optionalMemo(decoder, editingMemoKey), DraftJsonKit::optionalDate(decoder, editingMemoDateKey),
        DraftJsonKit::date(decoder, updatedAtKey), DraftJsonKit::optionalMemo(decoder, editingMemoBaselineKey));
}
