/*
 * Turns the JSON payload of a received message event into a FeishuEventPayload, then answers
 * questions about it. decode is strict about the outer JSON and throws on a wrong type or a
 * missing required object. The accessors run later on the stored strings and return nothing where
 * a value is absent or unusable. The message content is JSON inside a string, so it is parsed a
 * second time, on each accessor call that matches the message type.
 */
#include "Core/Feishu/FeishuEventPayload.h"

#include "Core/Feishu/FeishuJson.h"

#include <QChar>
#include <QLocale>
#include <cmath>

namespace {

// The string member `key` of the message's content JSON when the message has `type`.
std::optional<QString> FeishuEventPayloadContentMember(const FeishuEventPayload::Message &message,
                                                       const QString &type, const QString &key)
{
    // The type is compared before parsing, so asking an "image" message for its text costs no JSON
    // work and gives nothing.
    if (message.messageType != type || !message.content)
        return std::nullopt;
    try {
        return FeishuJson::optionalText(FeishuJson::object(message.content->toUtf8()), key, QString());
    } catch (const DecodingError &) {
        // Content that is not a JSON object, or whose member is not a string, counts as absent
        // here; the exception must not escape, since the accessors promise only an optional.
        return std::nullopt;
    }
}

} // namespace

FeishuEventPayload FeishuEventPayload::decode(const QByteArray &json)
{
    const QJsonObject root = FeishuJson::object(json);
    FeishuEventPayload payload;
    // Two levels can be absent: no header leaves payload.header empty, while a header without
    // create_time gives a Header whose createTime is empty.
    if (const auto header = FeishuJson::optionalObject(root, QStringLiteral("header"), QString()))
        payload.header = Header{FeishuJson::optionalText(*header, QStringLiteral("create_time"), QStringLiteral("header"))};

    const QJsonObject event = FeishuJson::requiredObject(root, QStringLiteral("event"), QString());
    if (const auto sender = FeishuJson::optionalObject(event, QStringLiteral("sender"), QStringLiteral("event"))) {
        Sender decoded;
        // Used only to name the key in an error, such as event.sender.sender_id.open_id.
        const QString path = QStringLiteral("event.sender.sender_id");
        if (const auto id = FeishuJson::optionalObject(*sender, QStringLiteral("sender_id"), QStringLiteral("event.sender"))) {
            decoded.senderId = SenderId{FeishuJson::optionalText(*id, QStringLiteral("open_id"), path),
                                        FeishuJson::optionalText(*id, QStringLiteral("union_id"), path),
                                        FeishuJson::optionalText(*id, QStringLiteral("user_id"), path)};
        }
        // Stored even when sender_id was absent, which is why senderOpenId tests the sender and
        // its id separately.
        payload.event.sender = decoded;
    }
    const QJsonObject message = FeishuJson::requiredObject(event, QStringLiteral("message"), QStringLiteral("event"));
    const QString path = QStringLiteral("event.message");
    payload.event.message = Message{FeishuJson::optionalText(message, QStringLiteral("message_id"), path),
                                    FeishuJson::optionalText(message, QStringLiteral("chat_id"), path),
                                    FeishuJson::optionalText(message, QStringLiteral("chat_type"), path),
                                    FeishuJson::optionalText(message, QStringLiteral("message_type"), path),
                                    FeishuJson::optionalText(message, QStringLiteral("content"), path)};
    return payload;
}

std::optional<QString> FeishuEventPayload::Message::textBody() const
{
    const auto text = FeishuEventPayloadContentMember(*this, QStringLiteral("text"), QStringLiteral("text"));
    // Absent and blank stay distinct: content without a "text" member gives nothing, but a text of
    // two spaces gives an empty string.
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

std::optional<QString> FeishuEventPayload::Message::imageKey() const
{
    return FeishuEventPayloadContentMember(*this, QStringLiteral("image"), QStringLiteral("image_key"));
}

std::optional<QString> FeishuEventPayload::Message::audioFileKey() const
{
    return FeishuEventPayloadContentMember(*this, QStringLiteral("audio"), QStringLiteral("file_key"));
}

std::optional<QString> FeishuEventPayload::senderOpenId() const
{
    if (!event.sender || !event.sender->senderId)
        return std::nullopt;
    return event.sender->senderId->openId;
}

std::optional<QDateTime> FeishuEventPayload::eventCreateTime(const QDateTime &now) const
{
    if (!header || !header->createTime)
        return std::nullopt;
    const QString &text = *header->createTime;
    // The C locale's reader forgives blanks around the number; the text must not have any.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double milliseconds = QLocale::c().toDouble(text, &ok);
    // Beyond ±2^53 ms the instant is far outside the accepted days anyway.
    if (!ok || !std::isfinite(milliseconds) || std::fabs(milliseconds) > 9.0e15)
        return std::nullopt;
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(milliseconds)));
    const QDate day = created.toLocalTime().date();
    // With now on 14 March local time, an event dated 15 March is accepted and one dated 16 March
    // is not.
    if (day < QDate(2000, 1, 1) || day > now.toLocalTime().date().addDays(1))
        return std::nullopt;
    return created;
}
