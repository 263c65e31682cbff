#pragma once

#include "Core/Feishu/FeishuHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One frame of the bot's long connection, in the protocol-buffers wire format. The codec
// knows only these nine fields and gives none of them a meaning:
//   1 seqID, 2 logID, 3 service, 4 method (varints), 5 headers (repeated, each a message of
//   key 1 and value 2), 6 payloadEncoding, 7 payloadType, 8 payload, 9 logIDNew.
struct FeishuFrame {
    quint64 seqID = 0;
    quint64 logID = 0;
    qint32 service = 0;
    qint32 method = 0;
    QList<FeishuHeader> headers;
    QString payloadEncoding;
    QString payloadType;
    QByteArray payload;
    QString logIDNew;

    // Fields 1 to 4 always, every header (empty ones too), then fields 6 to 9 only when
    // not empty. A negative service or method takes ten bytes, sign-extended.
    QByteArray encode() const;
    // None for bytes that are not a whole, well-formed frame; a partly decoded frame is
    // never returned. Unknown fields and known fields of another wire type are skipped, a
    // malformed header is dropped alone, and invalid UTF-8 empties only its string.
    static std::optional<FeishuFrame> decode(const QByteArray &data);

    // The control frame the connection sends to stay alive: method 0, the endpoint's
    // service id and one header ("type", "ping").
    static FeishuFrame ping(qint32 service);
    // The data frame that acknowledges a received event: its seqID, logID and service,
    // method 1 and the payload {"code":200}.
    static FeishuFrame acknowledgement(const FeishuFrame &event);

    // The value of the first header whose key is exactly `key`.
    std::optional<QString> headerValue(const QString &key) const;

    bool operator==(const FeishuFrame &other) const = default;
};
