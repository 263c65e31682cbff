/*
 * Converts the composer content that a send takes to JSON and back, and gathers the attachment
 * names it refers to. QuickInputDraft starts from the object made here and inserts its own members
 * into it, so a key in this file must not equal one of the draft's. SendsOnTheirWay nests the same
 * form once for each send and once for the composer.
 */
#include "Core/Storage/Drafts/QuickInputContent.h"

#include "Core/Models/JsonDecoder.h"
#include "Core/Storage/Drafts/DraftJsonKit.h"

#include <QJsonArray>

namespace {
const QString contentTextKey = QStringLiteral("text");
const QString contentOriginalKey = QStringLiteral("originalTextBeforeAI");
const QString contentSnapshotKey = QStringLiteral("attachmentsSnapshotBeforeAI");
const QString contentAttachmentsKey = QStringLiteral("pendingAttachments");
const QString contentTranscriptsKey = QStringLiteral("pendingAudioTranscripts");
const QString contentOriginalNamesKey = QStringLiteral("pendingOriginalNames");
const QString contentMoodKey = QStringLiteral("selectedMood");
const QString contentEditingMemoKey = QStringLiteral("editingMemo");
const QString contentEditingBaselineKey = QStringLiteral("editingMemoBaseline");
const QString contentEditingDateKey = QStringLiteral("editingMemoDate");
} // namespace

QSet<QString> DraftStore::QuickInputContent::attachmentNames() const
{
    // A set, because one attachment may be named in several places: pending a and b, a transcript
    // for b and a snapshot with b and c give a, b and c, each once.
    QSet<QString> names(pendingAttachments.cbegin(), pendingAttachments.cend());
    for (auto it = pendingAudioTranscripts.keyBegin(); it != pendingAudioTranscripts.keyEnd(); ++it)
        names.insert(*it);
    if (attachmentsSnapshotBeforeAI) {
        for (const QString &name : attachmentsSnapshotBeforeAI->attachments)
            names.insert(name);
    }
    return names;
}

QJsonObject DraftStore::QuickInputContent::toJson() const
{
    QJsonObject object;
    object.insert(contentTextKey, text);
    if (originalTextBeforeAI)
        object.insert(contentOriginalKey, *originalTextBeforeAI);
    if (attachmentsSnapshotBeforeAI)
        object.insert(contentSnapshotKey, attachmentsSnapshotBeforeAI->toJson());
    object.insert(contentAttachmentsKey, QJsonArray::fromStringList(pendingAttachments));
    object.insert(contentTranscriptsKey, DraftJsonKit::transcriptsObject(pendingAudioTranscripts));
    object.insert(contentOriginalNamesKey, DraftJsonKit::textsObject(pendingOriginalNames));
    if (selectedMood)
        object.insert(contentMoodKey, *selectedMood);
    if (editingMemo)
        object.insert(contentEditingMemoKey, editingMemo->toJson());
    if (editingMemoBaseline)
        object.insert(contentEditingBaselineKey, editingMemoBaseline->toJson());
    // Only the calendar day is kept. A value of 14:30 comes back as the first instant of that day,
    // so content holding a time of day does not compare equal to its own copy read from JSON.
    if (editingMemoDate)
        object.insert(contentEditingDateKey, DraftJsonKit::dayStartValue(editingMemoDate->date()));
    return object;
}

DraftStore::QuickInputContent DraftStore::QuickInputContent::fromJson(const JsonDecoder &decoder)
{
    QuickInputContent content;
    content.text = decoder.text(contentTextKey);
    content.originalTextBeforeAI = decoder.optionalText(contentOriginalKey);
    // The snapshot is decoded only when its member is there; otherwise the field stays empty,
    // which is how toJson() leaves a missing snapshot.
    if (const std::optional<JsonDecoder> snapshot = decoder.optionalObject(contentSnapshotKey))
        content.attachmentsSnapshotBeforeAI = AttachmentsSnapshot::fromJson(snapshot->object());
    content.pendingAttachments = decoder.textList(contentAttachmentsKey);
    content.pendingAudioTranscripts = DraftJsonKit::transcripts(decoder, contentTranscriptsKey);
    // Unlike the attachments and transcripts above, the original names may be missing, and then
    // read as an empty map.
    content.pendingOriginalNames = DraftJsonKit::textsOrEmpty(decoder, contentOriginalNamesKey);
    content.selectedMood = decoder.optionalInteger(contentMoodKey);
    content.editingMemo = DraftJsonKit::optionalMemo(decoder, contentEditingMemoKey);
    content.editingMemoBaseline = DraftJsonKit::optionalMemo(decoder, contentEditingBaselineKey);
    content.editingMemoDate = DraftJsonKit::optionalDayStart(decoder, contentEditingDateKey);
    return content;
}
