/*
 * Converts a template to and from a JSON object, and hashes it. Decoding goes through two helpers
 * that throw on a bad value, so fromJson returns either a complete template or nothing at all.
 */
#include "Core/MemoTemplate.h"

#include "Core/Extensions/DecodingError.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace {

DecodingError wrongType(const QString &key)
{
    return DecodingError(QStringLiteral("模板字段“%1”的类型不正确。").arg(key));
}

QString requiredText(const QJsonObject &object, const QString &key)
{
    // An absent key reads as undefined and gets its own message; an explicit null is present but
    // not a string, so it counts as a wrong type.
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw DecodingError(QStringLiteral("模板缺少字段“%1”。").arg(key));
    if (!value.isString())
        throw wrongType(key);
    return value.toString();
}

// Absent or null: the default.
bool optionalFlag(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        throw wrongType(key);
    return value.toBool();
}

} // namespace

QJsonObject MemoTemplate::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("content"), content},
        {QStringLiteral("isEnabled"), isEnabled},
        {QStringLiteral("isPinned"), isPinned},
    };
}

MemoTemplate MemoTemplate::fromJson(const QJsonObject &object)
{
    // The default initialiser has already made a fresh id here, so decoding the same object twice
    // gives two unequal templates.
    MemoTemplate result;
    result.name = requiredText(object, QStringLiteral("name"));
    result.content = requiredText(object, QStringLiteral("content"));
    result.isEnabled = optionalFlag(object, QStringLiteral("isEnabled"), true);
    result.isPinned = optionalFlag(object, QStringLiteral("isPinned"), false);
    return result;
}

// Covers the same fields as the defaulted equality, id included, so equal templates hash alike. A
// new field belongs here too.
size_t qHash(const MemoTemplate &memoTemplate, size_t seed)
{
    return qHashMulti(seed, memoTemplate.id, memoTemplate.name, memoTemplate.content, memoTemplate.isEnabled,
                      memoTemplate.isPinned);
}
