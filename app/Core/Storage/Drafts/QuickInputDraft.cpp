/*
 * Saves and restores the composer's draft and answers questions about what it holds. The fields a
 * send takes travel as a group through content() and setContent(), which the JSON functions use as
 * well, so they sit at the top level of the draft's object beside its dates, recording path and
 * timestamp. The record of sends is a nested object, and holds() goes by it instead of the merged
 * fields when it is present. A field added to QuickInputContent needs a line in both content() and
 * setContent(), or it is lost on the way.
 */
#include "Core/Storage/Drafts/QuickInputDraft.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Drafts/DraftJsonKit.h"
#include "Core/Models/JsonDecoder.h"

#include <algorithm>

namespace {
const QString pendingAttachmentDatesKey = QStringLiteral("pendingAttachmentDates");
const QString selectedDateKey = QStringLiteral("selectedDate");
const QString activeRecordingPathKey = QStringLiteral("activeRecordingPath");
const QString updatedAtKey = QStringLiteral("updatedAt");
const QString sendsOnTheirWayKey = QStringLiteral("sendsOnTheirWay");

// Keeps a DecodingError in the record from failing the whole draft. An absent member and one that
// does not decode both give nullopt, the second with a warning in the log. Exceptions of other
// types still pass through.
std::optional<DraftStore::SendsOnTheirWay> sendsOnTheirWayIn(const JsonDecoder &decoder)
{
    try {
        if (const std::optional<JsonDecoder> sends = decoder.optionalObject(sendsOnTheirWayKey))
            return DraftStore::SendsOnTheirWay::fromJson(*sends);
    } catch (const DecodingError &error) {
        // The merged fields hold every send: the draft reads as one that kept no such record.
        qCWarning(Logger::storage) << "The draft's sends on their way do not read:" << error.message();
    }
    return std::nullopt;
}
} // namespace

// There is no parameter for sendsOnTheirWay: it starts absent and has to be set on the finished
// draft. The initialisers follow the declaration order, in which pendingAttachmentDates precedes
// pendingAttachments, the reverse of the parameters.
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
    // A record with an empty list of sends does not count by itself. Its composer content is not
    // looked at, because the merged fields tested before it hold that too.
    return !TextKit::isBlank(text) || originalTextBeforeAI.has_value() || !pendingAttachments.isEmpty()
        || !pendingAudioTranscripts.isEmpty() || selectedMood.has_value() || activeRecordingPath.has_value()
        || (sendsOnTheirWay && !sendsOnTheirWay->sends.isEmpty());
}

DraftStore::QuickInputContent DraftStore::QuickInputDraft::content() const
{
    // The values are matched by position, so they must follow the declaration order of
    // QuickInputContent. editingMemo and editingMemoBaseline have the same type, and swapping them
    // would compile.
    return QuickInputContent{text,
                             originalTextBeforeAI,
                             attachmentsSnapshotBeforeAI,
                             pendingAttachments,
                             pendingAudioTranscripts,
                             pendingOriginalNames,
                             selectedMood,
                             editingMemo,
                             editingMemoBaseline,
                             editingMemoDate};
}

bool DraftStore::QuickInputDraft::holds(const QuickInputContent &held) const
{
    // With sends on their way, the fields hold them all merged: the record tells them apart.
    if (!sendsOnTheirWay)
        return content() == held;
    // Every field has to match, not just the text. If the composer holds "b" and one send took
    // "a", content equal to either is found, while the merged content is found only if it happens
    // to equal one of them.
    return sendsOnTheirWay->composer == held
        || std::any_of(sendsOnTheirWay->sends.cbegin(), sendsOnTheirWay->sends.cend(),
                       [&held](const SendsOnTheirWay::Send &send) { return send.taken == held; });
}

// Replaces only the fields a send takes. The attachment dates, selectedDate, the recording path,
// updatedAt and the record of sends stay as they were, so after a change of attachments the dates
// may still name the old ones.
void DraftStore::QuickInputDraft::setContent(const QuickInputContent &content)
{
    text = content.text;
    originalTextBeforeAI = content.originalTextBeforeAI;
    attachmentsSnapshotBeforeAI = content.attachmentsSnapshotBeforeAI;
    pendingAttachments = content.pendingAttachments;
    pendingAudioTranscripts = content.pendingAudioTranscripts;
    pendingOriginalNames = content.pendingOriginalNames;
    selectedMood = content.selectedMood;
    editingMemo = content.editingMemo;
    editingMemoBaseline = content.editingMemoBaseline;
    editingMemoDate = content.editingMemoDate;
}

QJsonObject DraftStore::QuickInputDraft::toJson() const
{
    QJsonObject object = content().toJson();
    object.insert(pendingAttachmentDatesKey, DraftJsonKit::dayStartsObject(pendingAttachmentDates));
    object.insert(selectedDateKey, DraftJsonKit::dayStartValue(selectedDate.date()));
    if (activeRecordingPath)
        object.insert(activeRecordingPathKey, *activeRecordingPath);
    object.insert(updatedAtKey, DraftJsonKit::dateValue(updatedAt));
    if (sendsOnTheirWay)
        object.insert(sendsOnTheirWayKey, sendsOnTheirWay->toJson());
    return object;
}

DraftStore::QuickInputDraft DraftStore::QuickInputDraft::fromJson(const QJsonObject &object)
{
    const JsonDecoder decoder(object);
    QuickInputDraft draft;
    // Reads from the same decoder as the draft's own members below, because toJson() put both into
    // one object. A DecodingError here is not caught, unlike one in the record of sends.
    draft.setContent(QuickInputContent::fromJson(decoder));
    draft.pendingAttachmentDates = DraftJsonKit::dayStartsOrEmpty(decoder, pendingAttachmentDatesKey);
    draft.selectedDate = DraftJsonKit::dayStart(decoder, selectedDateKey);
    draft.activeRecordingPath = decoder.optionalText(activeRecordingPathKey);
    draft.updatedAt = DraftJsonKit::date(decoder, updatedAtKey);
    draft.sendsOnTheirWay = sendsOnTheirWayIn(decoder);
    return draft;
}
