/*
 * Turns the bytes of a JSON answer into typed structs, descending from the top object through its
 * data to the notes and their tags. Small readers each fetch one value and separate three cases:
 * absent, well typed, and wrongly typed. The last throws a private marker type that decode()
 * catches, so a caller gets either a whole page or nothing. Only the flexible reader, used for ids
 * and cursors, tolerates a wrong type.
 */
#include "Import/Dedao/DedaoListResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Thrown inside decode() only, to leave a page that does not decode.
struct DedaoListResponseMismatch {};

// Looking up a missing key gives an undefined value, while an explicit null is a value of its own;
// both count as absent.
bool DedaoListResponseAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<qint64> DedaoListResponseExactInteger(const QJsonValue &value)
{
    // Qt reports integers as doubles here too, so this rejects only values that are not numbers.
    if (!value.isDouble())
        return std::nullopt;
    const qint64 integer = value.toInteger();
    // toInteger() gives 0 for a fraction or a number out of range; the double tells them apart.
    if (value.toDouble() != static_cast<double>(integer))
        return std::nullopt;
    // For 3.5 the integer is 0 and the comparison fails; a real 0 passes. For 9007199254740993
    // both sides round to the same double, yet the exact integer is returned.
    return integer;
}

// An empty string counts as present and is returned as such; only a missing key or null gives
// nothing.
std::optional<QString> DedaoListResponseText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (DedaoListResponseAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw DedaoListResponseMismatch();
    return value.toString();
}

// Strict about the type: 5 is accepted, while 1.5 and the text "5" both throw.
std::optional<qint64> DedaoListResponseInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (DedaoListResponseAbsent(value))
        return std::nullopt;
    if (const auto integer = DedaoListResponseExactInteger(value))
        return integer;
    throw DedaoListResponseMismatch();
}

std::optional<bool> DedaoListResponseBoolean(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (DedaoListResponseAbsent(value))
        return std::nullopt;
    if (!value.isBool())
        throw DedaoListResponseMismatch();
    return value.toBool();
}

// Null throws here as well, so callers test optional values for absence first. Array elements get
// no such test, and a null note or tag therefore rejects the page.
QJsonObject DedaoListResponseObject(const QJsonValue &value)
{
    if (!value.isObject())
        throw DedaoListResponseMismatch();
    return value.toObject();
}

// A text, else an integer's decimal text; anything else reads as absent and never fails.
std::optional<QString> DedaoListResponseFlexibleString(const QJsonObject &object, const QString &key)
{
    // The number 12 becomes "12"; 1.5, true and null all give nothing.
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    if (const auto integer = DedaoListResponseExactInteger(value))
        return QString::number(*integer);
    return std::nullopt;
}

// A note without an id still decodes; DedaoNoteConverter::draft() is what turns it away. Missing
// tags stay unset, whereas an empty array gives an empty list.
DedaoNote DedaoListResponseNote(const QJsonObject &object)
{
    DedaoNote note;
    note.noteId = DedaoListResponseFlexibleString(object, QStringLiteral("note_id"));
    note.title = DedaoListResponseText(object, QStringLiteral("title"));
    note.content = DedaoListResponseText(object, QStringLiteral("content"));
    note.refContent = DedaoListResponseText(object, QStringLiteral("ref_content"));
    note.createdAt = DedaoListResponseText(object, QStringLiteral("created_at"));
    const QJsonValue tags = object.value(QStringLiteral("tags"));
    if (!DedaoListResponseAbsent(tags)) {
        if (!tags.isArray())
            throw DedaoListResponseMismatch();
        QList<DedaoTag> list;
        for (const QJsonValue &entry : tags.toArray()) {
            const QJsonObject tag = DedaoListResponseObject(entry);
            const std::optional<QString> name = DedaoListResponseText(tag, QStringLiteral("name"));
            // Unlike the fields of a note, the name of a tag is required.
            if (!name)
                throw DedaoListResponseMismatch();
            list.append(DedaoTag{*name, DedaoListResponseText(tag, QStringLiteral("type"))});
        }
        note.tags = list;
    }
    return note;
}

DedaoListResponse::DedaoListData DedaoListResponseData(const QJsonObject &object)
{
    DedaoListResponse::DedaoListData data;
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    if (!DedaoListResponseAbsent(notes)) {
        if (!notes.isArray())
            throw DedaoListResponseMismatch();
        QList<DedaoNote> list;
        for (const QJsonValue &entry : notes.toArray())
            list.append(DedaoListResponseNote(DedaoListResponseObject(entry)));
        data.notes = list;
    }
    // The default covers only an absent key; a value such as "yes" has already thrown by then.
    data.hasMore = DedaoListResponseBoolean(object, QStringLiteral("has_more")).value_or(false);
    data.nextCursor = DedaoListResponseFlexibleString(object, QStringLiteral("next_cursor"));
    data.total = DedaoListResponseInteger(object, QStringLiteral("total"));
    return data;
}

} // namespace

std::optional<DedaoListResponse> DedaoListResponse::decode(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    try {
        DedaoListResponse response;
        const std::optional<bool> success = DedaoListResponseBoolean(object, QStringLiteral("success"));
        if (!success)
            return std::nullopt;
        response.success = *success;
        const QJsonValue data = object.value(QStringLiteral("data"));
        // Data and error are read whatever the success flag says, and both may be present, so a
        // caller has to look at the flag itself.
        if (!DedaoListResponseAbsent(data))
            response.data = DedaoListResponseData(DedaoListResponseObject(data));
        const QJsonValue error = object.value(QStringLiteral("error"));
        if (!DedaoListResponseAbsent(error)) {
            const QJsonObject info = DedaoListResponseObject(error);
            // An empty error object still sets the error, with its four fields unset.
            response.error = DedaoAPIErrorInfo{DedaoListResponseInteger(info, QStringLiteral("code")),
                                               DedaoListResponseText(info, QStringLiteral("message")),
                                               DedaoListResponseText(info, QStringLiteral("reason")),
                                               DedaoListResponseBoolean(info, QStringLiteral("retryable"))};
        }
        return response;
    } catch (const DedaoListResponseMismatch &) {
        return std::nullopt;
    }
}
