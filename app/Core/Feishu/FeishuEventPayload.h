#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// A message-receive event as the platform delivers it in an event frame's payload. Only
// "event" and "event.message" are required; a member whose key is missing or null is
// absent; a listed key holding another JSON type fails the whole payload; other keys are
// ignored. The record is only read.
struct FeishuEventPayload {
    struct SenderId {
        std::optional<QString> openId;
        std::optional<QString> unionId;
        std::optional<QString> userId;
    };
    struct Sender {
        std::optional<SenderId> senderId;
    };
    struct Message {
        std::optional<QString> messageId;
        std::optional<QString> chatId;
        std::optional<QString> chatType;
        std::optional<QString> messageType;
        // JSON text inside the string; read by the three accessors below.
        std::optional<QString> content;

        // The trimmed "text" of a "text" message ("" when it is all blank).
        std::optional<QString> textBody() const;
        // The "image_key" of an "image" message.
        std::optional<QString> imageKey() const;
        // The "file_key" of an "audio" message.
        std::optional<QString> audioFileKey() const;
    };
    struct Event {
        std::optional<Sender> sender;
        Message message;
    };
    struct Header {
        std::optional<QString> createTime;
    };

    std::optional<Header> header;
    Event event;

    // Throws DecodingError.
    static FeishuEventPayload decode(const QByteArray &json);

    std::optional<QString> senderOpenId() const;
    // "create_time": milliseconds since 1970 as a decimal text, nothing else around it. A
    // value that is not finite, or whose day (local time) lies before 2000-01-01 or after
    // the day after `now`, counts as absent, so a bad clock never files a memo far away.
    std::optional<QDateTime> eventCreateTime(const QDateTime &now) const;
};
