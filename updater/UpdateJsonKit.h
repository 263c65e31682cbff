#pragma once

#include <QByteArray>
#include <QJsonObject>

// The JSON both update programs exchange: compact objects in UTF-8.
namespace UpdateJsonKit {

QByteArray encode(const QJsonObject &object);
// The document's top-level object; anything else throws DecodingError with the parser's
// own description.
QJsonObject decodeObject(const QByteArray &json);

} // namespace UpdateJsonKit
