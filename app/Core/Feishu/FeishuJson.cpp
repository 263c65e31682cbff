/*
 * Reads typed members out of JSON objects and reports failures as DecodingError. The optional
 * readers share one lookup that treats null like a missing key, then check the type; the required
 * readers call them and turn absence into an error. The path argument serves only the error text.
 */
#include "Core/Feishu/FeishuJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace FeishuJson {

namespace {

// A missing key reads as undefined and an explicit null as null; both end here, so callers only
// see values whose type is worth checking.
std::optional<QJsonValue> present(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

QJsonObject object(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("JSON 无法解析：%1").arg(error.errorString()));
    // Valid JSON such as an array gets this far without a parse error; the empty path stands for
    // the root.
    if (!document.isObject())
        throw DecodingError::typeMismatch(QString(), DecodingError::Expected::mapping);
    return document.object();
}

QString childPath(const QString &parent, const QString &key)
{
    return parent.isEmpty() ? key : parent + QLatin1Char('.') + key;
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key, const QString &path)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        throw DecodingError::typeMismatch(childPath(path, key), DecodingError::Expected::text);
    return value->toString();
}

std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key, const QString &path)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    const double number = value->toDouble();
    // 2^63 itself does not fit; every double below it that is whole does.
    if (!value->isDouble() || std::trunc(number) != number || std::fabs(number) >= 9223372036854775808.0)
        throw DecodingError::typeMismatch(childPath(path, key), DecodingError::Expected::integer);
    // Read as an integer instead of casting number, because a double loses digits above 2^53:
    // 9007199254740993 would become 9007199254740992.
    return value->toInteger();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key, const QString &path)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isObject())
        throw DecodingError::typeMismatch(childPath(path, key), DecodingError::Expected::mapping);
    return value->toObject();
}

qint64 requiredInteger(const QJsonObject &object, const QString &key, const QString &path)
{
    if (const auto value = optionalInteger(object, key, path))
        return *value;
    // Reached only for a missing or null key; a wrong type has already thrown inside
    // optionalInteger.
    throw DecodingError::missingKey(childPath(path, key));
}

QJsonObject requiredObject(const QJsonObject &object, const QString &key, const QString &path)
{
    if (auto value = optionalObject(object, key, path))
        return *value;
    throw DecodingError::missingKey(childPath(path, key));
}

} // namespace FeishuJson
