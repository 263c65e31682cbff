/*
 * Writes the record of unfinished sends to JSON and reads it back, with what each send took and
 * what the composer itself holds. Reading is all or nothing: one bad entry throws DecodingError,
 * upon which QuickInputDraft drops the record and keeps its merged fields. Each send names its
 * memo either by memoId or by editedMemo, and the reader insists on exactly one.
 */
#include "Core/Storage/Drafts/SendsOnTheirWay.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Models/JsonDecoder.h"
#include "Core/Storage/Drafts/DraftJsonKit.h"

#include <QJsonArray>

namespace {
const QString sendsListKey = QStringLiteral("sends");
const QString sendsComposerKey = QStringLiteral("composer");
const QString sendMemoIdKey = QStringLiteral("memoId");
const QString sendEditedMemoKey = QStringLiteral("editedMemo");
const QString sendDayKey = QStringLiteral("day");
const QString sendTakenKey = QStringLiteral("taken");
const QString composerReturnedKey = QStringLiteral("composerIsReturnedSend");
const QString composerEditDayKey = QStringLiteral("composerEditDay");

// Turns an absent member into an error that names its full path: the key "taken" below a path p is
// reported as "p.taken", and at the root as "taken" alone.
DraftStore::QuickInputContent requiredContent(const JsonDecoder &decoder, const QString &key)
{
    const std::optional<JsonDecoder> content = decoder.optionalObject(key);
    if (!content)
        throw DecodingError::missingKey(decoder.path().isEmpty() ? key : decoder.path() + QLatin1Char('.') + key);
    return DraftStore::QuickInputContent::fromJson(*content);
}
} // namespace

QJsonObject DraftStore::SendsOnTheirWay::toJson() const
{
    QJsonArray list;
    for (const Send &send : sends) {
        QJsonObject object;
        if (send.memoId)
            object.insert(sendMemoIdKey, *send.memoId);
        if (send.editedMemo)
            object.insert(sendEditedMemoKey, send.editedMemo->toJson());
        // The calendar day: a start in another zone looks for the memo in the same folder.
        object.insert(sendDayKey, DraftJsonKit::dayValue(send.day));
        object.insert(sendTakenKey, send.taken.toJson());
        list.append(object);
    }
    QJsonObject object;
    object.insert(sendsListKey, list);
    object.insert(sendsComposerKey, composer.toJson());
    // Written only when true, since the reader takes a missing member as false.
    if (composerIsReturnedSend)
        object.insert(composerReturnedKey, true);
    if (composerEditDay)
        object.insert(composerEditDayKey, DraftJsonKit::dayValue(*composerEditDay));
    return object;
}

DraftStore::SendsOnTheirWay DraftStore::SendsOnTheirWay::fromJson(const JsonDecoder &decoder)
{
    SendsOnTheirWay result;
    for (const JsonDecoder &entry : decoder.objectList(sendsListKey)) {
        Send send;
        send.memoId = entry.optionalText(sendMemoIdKey);
        send.editedMemo = DraftJsonKit::optionalMemo(entry, sendEditedMemoKey);
        // Equal flags mean that both are present or neither is, and either case is reported as a
        // missing memoId. toJson() makes no such check, so one send that breaks the rule is
        // written but makes the whole record unreadable.
        if (send.memoId.has_value() == send.editedMemo.has_value())
            throw DecodingError::missingKey(entry.path() + QLatin1Char('.') + sendMemoIdKey);
        send.day = DraftJsonKit::day(entry, sendDayKey);
        send.taken = requiredContent(entry, sendTakenKey);
        result.sends.append(std::move(send));
    }
    result.composer = requiredContent(decoder, sendsComposerKey);
    result.composerIsReturnedSend = decoder.optionalBoolean(composerReturnedKey).value_or(false);
    // The text is read here only to see whether the member is there; day() then decodes it from
    // the same key.
    if (decoder.optionalText(composerEditDayKey))
        result.composerEditDay = DraftJsonKit::day(decoder, composerEditDayKey);
    return result;
}
