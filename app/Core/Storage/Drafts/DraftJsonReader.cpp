/*
 * Reads the members of a draft's JSON object as typed values and throws DecodingError on the first
 * that does not fit. Each public read starts at present(), which folds missing and null into one
 * case, or at required(), which turns that case into an error. The value then passes a type check,
 * mostly in the as...() helpers, which are given the key only to name it in the error. Nested
 * objects go on to the fromJson() of Memo or AudioTranscript.
 */
#include "Core/Storage/Drafts/DraftJsonReader.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/DecodingError.h"
#include "Core/Models/Memo.h"

#include <QJsonArray>
#include <cmath>

namespace {
DecodingError missingMember(const QString &key)
{
    return DecodingError(QStringLiteral("草稿缺少字段“%1”。").arg(key));
}

DecodingError wrongType(const QString &key)
{
    return DecodingError(QStringLiteral("草稿字段“%1”的类型不正确。").arg(key));
}

QString asString(const QJsonValue &value, const QString &key)
{
    if (!value.isString())
        throw wrongType(key);
    return value.toString();
}

QDateTime asDate(const QJsonValue &value, const QString &key)
{
    // Text that is a string but not a readable date is reported as a wrong type too. The parsed
    // value is returned as it is, with no change to local time here.
    const std::optional<QDateTime> date = DateKit::parseInternetDateTime(asString(value, key));
    if (!date)
        throw wrongType(key);
    return *date;
}

QJsonObject asObject(const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        throw wrongType(key);
    return value.toObject();
}

// Converts each entry of an object with `convert`, which receives the map's own key, not the
// entry's: an error inside the map names the member that holds it. One bad entry throws and the
// whole map is dropped.
template <typename Value, typename Convert>
QMap<QString, Value> asMap(const QJsonValue &value, const QString &key, Convert convert)
{
    const QJsonObject object = asObject(value, key);
    QMap<QString, Value> map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), convert(it.value(), key));
    return map;
}
} // namespace

DraftJsonReader::DraftJsonReader(const QJsonObject &object)
    : m_object(object)
{
}

std::optional<QJsonValue> DraftJsonReader::present(const QString &key) const
{
    // QJsonObject::value() gives Undefined for a key that is not there, which is distinct from a
    // stored null, hence the two tests.
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QJsonValue DraftJsonReader::required(const QString &key) const
{
    std::optional<QJsonValue> value = present(key);
    if (!value)
        throw missingMember(key);
    return *value;
}

QString DraftJsonReader::string(const QString &key) const
{
    return asString(required(key), key);
}

std::optional<QString> DraftJsonReader::optionalString(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    return asString(*value, key);
}

QStringList DraftJsonReader::stringList(const QString &key) const
{
    const QJsonValue value = required(key);
    if (!value.isArray())
        throw wrongType(key);
    QStringList list;
    // An empty array gives an empty list, while one element that is not a string, null included,
    // fails the whole read.
    for (const QJsonValue &element : value.toArray())
        list.append(asString(element, key));
    return list;
}

std::optional<qint64> DraftJsonReader::optionalInteger(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        throw wrongType(key);
    // A number with a fraction is not an integer; 3.0 written by another encoder is.
    const double number = value->toDouble();
    // Passes 3.0 and refuses 2.5, as trunc() changes it to 2. The bound is 2^53, up to which a
    // double holds every integer exactly; beyond it a fraction could not show up in this test.
    if (std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
        throw wrongType(key);
    return value->toInteger();
}

QDateTime DraftJsonReader::date(const QString &key) const
{
    return asDate(required(key), key);
}

std::optional<QDateTime> DraftJsonReader::optionalDate(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    return asDate(*value, key);
}

QJsonObject DraftJsonReader::object(const QString &key) const
{
    return asObject(required(key), key);
}

std::optional<QJsonObject> DraftJsonReader::optionalObject(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    return asObject(*value, key);
}

std::optional<Memo> DraftJsonReader::optionalMemo(const QString &key) const
{
    const std::optional<QJsonObject> object = optionalObject(key);
    if (!object)
        return std::nullopt;
    return Memo::fromJson(*object);
}

TranscriptMap DraftJsonReader::transcriptMap(const QString &key) const
{
    // The lambda checks that the entry is an object before AudioTranscript sees it, so a plain
    // string there is reported under this member's key.
    return asMap<AudioTranscript>(required(key), key, [](const QJsonValue &value, const QString &mapKey) {
        return AudioTranscript::fromJson(asObject(value, mapKey));
    });
}

TextMap DraftJsonReader::textMapOrEmpty(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return {};
    // Only the map itself may be null: a null entry inside it reaches asString() and throws.
    return asMap<QString>(*value, key, asString);
}

QMap<QString, QDateTime> DraftJsonReader::dateMapOrEmpty(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return {};
    // As with the texts, a single unreadable date fails the map instead of being left out.
    return asMap<QDateTime>(*value, key, asDate);
}
