/*
 * Turns the focus editor's draft into a JSON object and back, and decides whether the draft is
 * worth keeping. Both directions share one set of key constants, so renaming a key stops drafts
 * saved earlier from giving that field back. Optional fields are written only when set, while the
 * text, lists, maps and timestamp are written even when empty.
 */
#include "Core/Storage/Drafts/FocusMemoDraft.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Drafts/DraftJsonKit.h"
#include "Core/Models/JsonDecoder.h"

#include <QJsonArray>

namespace {
const QString memoIdKey = QStringLiteral("memoId");
const QString baseMemoKey = QStringLiteral("baseMemo");
const QString bodyTextKey = QStringLiteral("bodyText");
const QString tagsKey = QStringLiteral("tags");
const QString moodKey = QStringLiteral("mood");
const QString attachmentsKey = QStringLiteral("attachments");
const QString audioTranscriptsKey = QStringLiteral("audioTranscripts");
const QString originalNamesKey = QStringLiteral("originalNames");
const QString activeRecordingPathKey = QStringLiteral("activeRecordingPath");
const QString updatedAtKey = QStringLiteral("updatedAt");
} // namespace

// The body text comes first among the parameters, though memoId and baseMemo lead the struct.
// Members are initialised in declaration order, and each one reads only its own parameter, so the
// difference does not disturb the moves.
DraftStore::FocusMemoDraft::FocusMemoDraft(QString bodyTextValue, std::optional<QString> memoIdValue,
                                           std::optional<Memo> baseMemoValue, QStringList tagsValue,
                                           std::optional<qint64> moodValue, QStringList attachmentsValue,
                                           TranscriptMap audioTranscriptsValue, TextMap originalNamesValue,
                                           std::optional<QString> activeRecordingPathValue, QDateTime updatedAtValue)
    : memoId(std::move(memoIdValue))
    , baseMemo(std::move(baseMemoValue))
    , bodyText(std::move(bodyTextValue))
    , tags(std::move(tagsValue))
    , mood(moodValue)
    , attachments(std::move(attachmentsValue))
    , audioTranscripts(std::move(audioTranscriptsValue))
    , originalNames(std::move(originalNamesValue))
    , activeRecordingPath(std::move(activeRecordingPathValue))
    , updatedAt(std::move(updatedAtValue))
{
}

bool DraftStore::FocusMemoDraft::hasChanges() const
{
    // Blank text counts as none, so a draft holding only spaces and nothing else gives false. A
    // mood of 0 does count, because has_value() tests for presence and not for the number.
    return activeRecordingPath.has_value() || !TextKit::isBlank(bodyText) || !tags.isEmpty() || mood.has_value()
        || !attachments.isEmpty() || !audioTranscripts.isEmpty();
}

QJsonObject DraftStore::FocusMemoDraft::toJson() const
{
    QJsonObject object;
    if (memoId)
        object.insert(memoIdKey, *memoId);
    if (baseMemo)
        object.insert(baseMemoKey, baseMemo->toJson());
    object.insert(bodyTextKey, bodyText);
    object.insert(tagsKey, QJsonArray::fromStringList(tags));
    if (mood)
        object.insert(moodKey, *mood);
    object.insert(attachmentsKey, QJsonArray::fromStringList(attachments));
    object.insert(audioTranscriptsKey, DraftJsonKit::transcriptsObject(audioTranscripts));
    object.insert(originalNamesKey, DraftJsonKit::textsObject(originalNames));
    if (activeRecordingPath)
        object.insert(activeRecordingPathKey, *activeRecordingPath);
    object.insert(updatedAtKey, DraftJsonKit::dateValue(updatedAt));
    return object;
}

DraftStore::FocusMemoDraft DraftStore::FocusMemoDraft::fromJson(const QJsonObject &object)
{
    const JsonDecoder decoder(object);
    // The arguments must follow the constructor's order. Tags and attachments are both string
    // lists, and memoId and activeRecordingPath are both optional strings, so swapping either pair
    // would still compile.
    return FocusMemoDraft(
        decoder.text(bodyTextKey), decoder.optionalText(memoIdKey), DraftJsonKit::optionalMemo(decoder, baseMemoKey),
        decoder.textList(tagsKey), decoder.optionalInteger(moodKey), decoder.textList(attachmentsKey),
        DraftJsonKit::transcripts(decoder, audioTranscriptsKey), DraftJsonKit::textsOrEmpty(decoder, originalNamesKey),
        decoder.optionalText(activeRecordingPathKey), DraftJsonKit::date(decoder, updatedAtKey));
}
