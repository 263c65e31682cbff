#pragma once

#include "Core/Extensions/DecodingError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// Typed reads of the platform's JSON answers. A key that is missing or holds null is
// absent; a value of another JSON type throws DecodingError naming the key's path.
namespace FeishuJson {

// The bytes as one JSON object; anything else throws.
QJsonObject object(const QByteArray &bytes);

std::optional<QString> optionalText(const QJsonObject &object, const QString &key, const QString &path);
// Whole numbers only (a fraction or a value past 64 bits throws).
std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key, const QString &path);
std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key, const QString &path);

qint64 requiredInteger(const QJsonObject &object, const QString &key, const QString &path);
QJsonObject requiredObject(const QJsonObject &object, const QString &key, const QString &path);

// "parent.key", or "key" at the top.
QString childPath(const QString &parent, const QString &key);

} // namespace FeishuJson
