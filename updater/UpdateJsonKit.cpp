/*
 * Turns JSON objects into compact bytes and back, and reports both a syntax error and a top level
 * that is no object as DecodingError.
 */
#include "updater/UpdateJsonKit.h"

#include "Core/Extensions/DecodingError.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace UpdateJsonKit {

QByteArray encode(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject decodeObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("JSON 格式错误：%1（位置 %2）").arg(error.errorString()).arg(error.offset));
    // An array such as [1] parses without error, so the shape needs its own check; object() would
    // answer it with an empty object.
    if (!document.isObject())
        throw DecodingError::typeMismatch(QString(), DecodingError::Expected::mapping);
    return document.object();
}

} // namespace UpdateJsonKit
