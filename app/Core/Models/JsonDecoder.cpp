/*
 * Reads typed values out of one JSON object and throws with the path of the value at fault. A
 * reader fetches the value through required() or present(), and its kind is checked before
 * converting, because Qt's own conversions return a default instead of failing. Nested objects
 * come back as further decoders that carry their own path, so an error deep inside still names the
 * whole way from the root.
 */
#include "Core/Models/JsonDecoder.h"

#include <QJsonArray>
#include <cmath>

using Expected = DecodingError::Expected;

namespace {

QString toText(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        throw DecodingError::typeMismatch(path, Expected::text);
    return value.toString();
}

qint64 toInteger(const QJsonValue &value, const QString &path)
{
    // 2^63 is the first double beyond the range of qint64.
    constexpr double limit = 9223372036854775808.0;
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || number >= limit || number < -limit)
        throw DecodingError::typeMismatch(path, Expected::integer);
    // The double serves for the checks and as the fallback. Above 2^53 it cannot hold every
    // integer, whereas toInteger() returns one parsed as an integer exactly, such as
    // 9007199254740993.
    return value.toInteger(static_cast<qint64>(number));
}

bool toBoolean(const QJsonValue &value, const QString &path)
{
    if (!value.isBool())
        throw DecodingError::typeMismatch(path, Expected::boolean);
    return value.toBool();
}

QJsonArray toArray(const QJsonValue &value, const QString &path)
{
    if (!value.isArray())
        throw DecodingError::typeMismatch(path, Expected::list);
    return value.toArray();
}

QJsonObject toObject(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        throw DecodingError::typeMismatch(path, Expected::mapping);
    return value.toObject();
}

QString itemPath(const QString &path, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

} // namespace

JsonDecoder::JsonDecoder(QJsonObject object, QString path) : m_object(std::move(object)), m_path(std::move(path)) {}

// m_object is declared before m_path and so is initialised first: toObject() still sees the path
// before it is moved away. Swapping the two members could leave its errors without a path.
JsonDecoder::JsonDecoder(const QJsonValue &value, QString path)
    : m_object(toObject(value, path)), m_path(std::move(path))
{
}

QString JsonDecoder::pathOf(const QString &key) const
{
    // At the root the path is empty and the key stands alone. Dots inside a key are not escaped:
    // a.m4a below audioTranscripts gives audioTranscripts.a.m4a.
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

std::optional<QJsonValue> JsonDecoder::present(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    // QJsonObject::value() returns an undefined value for a key that is not there.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QJsonValue JsonDecoder::required(const QString &key) const
{
    std::optional<QJsonValue> value = present(key);
    if (!value)
        throw DecodingError::missingKey(pathOf(key));
    return *value;
}

QString JsonDecoder::text(const QString &key) const
{
    return toText(required(key), pathOf(key));
}

std::optional<QString> JsonDecoder::optionalText(const QString &key) const
{
    // Absence and null give nothing, but a value of another kind still throws, so wrong data is
    // not taken for a missing key.
    const std::optional<QJsonValue> value = present(key);
    return value ? std::optional(toText(*value, pathOf(key))) : std::nullopt;
}

qint64 JsonDecoder::integer(const QString &key) const
{
    return toInteger(required(key), pathOf(key));
}

std::optional<qint64> JsonDecoder::optionalInteger(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    return value ? std::optional(toInteger(*value, pathOf(key))) : std::nullopt;
}

double JsonDecoder::real(const QString &key) const
{
    const QJsonValue value = required(key);
    // Whole numbers pass too, since QJsonValue reports integers as doubles: 3 reads as 3.0.
    if (!value.isDouble())
        throw DecodingError::typeMismatch(pathOf(key), Expected::number);
    return value.toDouble();
}

bool JsonDecoder::boolean(const QString &key) const
{
    return toBoolean(required(key), pathOf(key));
}

std::optional<bool> JsonDecoder::optionalBoolean(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    return value ? std::optional(toBoolean(*value, pathOf(key))) : std::nullopt;
}

QStringList JsonDecoder::textList(const QString &key) const
{
    const QString path = pathOf(key);
    QStringList texts;
    // The count of texts read so far is the index of the current item, so a bad third item is
    // reported as key[2]. A null item is not skipped but fails as a type mismatch.
    for (const QJsonValue &item : toArray(required(key), path))
        texts.append(toText(item, itemPath(path, texts.size())));
    return texts;
}

QMap<QString, QString> JsonDecoder::textMap(const QString &key) const
{
    const QString path = pathOf(key);
    // The object is held in a variable because begin() and end() must refer to the same one, and
    // it must outlive the loop.
    const QJsonObject object = toObject(required(key), path);
    QMap<QString, QString> map;
    for (auto entry = object.begin(); entry != object.end(); ++entry)
        map.insert(entry.key(), toText(entry.value(), path + QLatin1Char('.') + entry.key()));
    return map;
}

QList<JsonDecoder> JsonDecoder::objectList(const QString &key) const
{
    const QString path = pathOf(key);
    QList<JsonDecoder> records;
    // Here an item is checked just for being an object; its keys are checked when the returned
    // decoder is read.
    for (const QJsonValue &item : toArray(required(key), path))
        records.append(JsonDecoder(item, itemPath(path, records.size())));
    return records;
}

std::optional<JsonDecoder> JsonDecoder::optionalObject(const QString &key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    return JsonDecoder(*value, pathOf(key));
}

QList<std::pair<QString, JsonDecoder>> JsonDecoder::objectEntries(const QString &key) const
{
    const QString path = pathOf(key);
    const QJsonObject object = toObject(required(key), path);
    QList<std::pair<QString, JsonDecoder>> records;
    // The key is returned beside its decoder, which has it just as the tail of its path.
    for (auto entry = object.begin(); entry != object.end(); ++entry)
        records.append({entry.key(), JsonDecoder(entry.value(), path + QLatin1Char('.') + entry.key())});
    return records;
}
