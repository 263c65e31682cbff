/*
 * Feeds JSON payloads to the decoder and checks which are accepted and what the accessors then
 * return. The content of a message is JSON held in a string, and decoding the payload does not
 * judge it: the accessors give no value for bad content, while a wrong type in the payload itself
 * throws. The create time is tested on payloads built by hand, with the current time passed in.
 */
#include "Core/Extensions/DecodingError.h"
#include "Core/Feishu/FeishuEventPayload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A text of JSON with "content" holding `content` as a string.
QByteArray FeishuPayloadWithContent(const QString &type, const QString &content)
{
    // Serialising the outer document escapes the quotes of the content, so callers can pass the
    // inner JSON as it reads.
    const QJsonObject message{{"message_type", type}, {"content", content}};
    return QJsonDocument(QJsonObject{{"event", QJsonObject{{"message", message}}}}).toJson(QJsonDocument::Compact);
}

FeishuEventPayload::Message FeishuPayloadMessage(const QString &type, const QString &content)
{
    return FeishuEventPayload::decode(FeishuPayloadWithContent(type, content)).event.message;
}

TEST(FeishuEventPayloadTest, DecodesTheFullPayload)
{
    // The content is unescaped twice: the outer parse leaves a backslash and an n in the inner
    // text, and the inner parse turns them into a line break, which textBody() trims away with the
    // leading spaces.
    const auto payload = FeishuEventPayload::decode(R"({
        "schema": "2.0",
        "header": {"create_time": "1700000000000", "event_type": "im.message.receive_v1"},
        "event": {
            "sender": {"sender_id": {"open_id": "ou_1", "union_id": "on_1", "user_id": null}, "sender_type": "user"},
            "message": {"message_id": "om_1", "chat_id": "oc_1", "chat_type": "p2p", "message_type": "text",
                        "content": "{\"text\":\"  hello\\n\"}"}
        }
    })");
    EXPECT_EQ(payload.senderOpenId(), QString("ou_1"));
    EXPECT_EQ(payload.event.sender->senderId->unionId, QString("on_1"));
    // A JSON null reads as an absent value.
    EXPECT_EQ(payload.event.sender->senderId->userId, std::nullopt);
    EXPECT_EQ(payload.event.message.messageId, QString("om_1"));
    EXPECT_EQ(payload.event.message.chatId, QString("oc_1"));
    EXPECT_EQ(payload.event.message.chatType, QString("p2p"));
    EXPECT_EQ(payload.event.message.textBody(), QString("hello"));
}

TEST(FeishuEventPayloadTest, RequiredPartsAndTypesDecideWhetherThePayloadDecodes)
{
    // An event with a message object is all that is required, and that object may be empty. Null
    // passes for the header, the sender and message_id but not for the message, and unknown keys
    // are ignored. A known field of the wrong type, such as a number for create_time, rejects the
    // whole payload.
    const struct {
        const char *json;
        bool decodes;
    } cases[] = {
        {R"({"event":{"message":{}}})", true},
        {R"({"event":{"message":{}},"header":null,"extra":[1]})", true},
        {R"({"event":{"message":{"message_id":null},"sender":null}})", true},
        {R"({"event":{"message":{}},"header":{"create_time":1700000000000}})", false},
        {R"({"event":{"message":{"chat_type":1}}})", false},
        {R"({"event":{"message":{},"sender":{"sender_id":{"open_id":7}}}})", false},
        {R"({"event":{"message":{},"sender":"ou_1"}})", false},
        {R"({"event":{}})", false},
        {R"({"event":{"message":null}})", false},
        {R"({"header":{}})", false},
        {R"([])", false},
        {R"(not json)", false},
    };
    for (const auto &c : cases) {
        bool decoded = true;
        try {
            FeishuEventPayload::decode(c.json);
        } catch (const DecodingError &) {
            // Only DecodingError counts as a refusal; another exception would escape and fail the
            // test.
            decoded = false;
        }
        EXPECT_EQ(decoded, c.decodes) << c.json;
    }
    const auto empty = FeishuEventPayload::decode(R"({"event":{"message":{}}})");
    EXPECT_FALSE(empty.header.has_value());
    EXPECT_EQ(empty.event.message.textBody(), std::nullopt);
    EXPECT_EQ(empty.event.message.imageKey(), std::nullopt);
    EXPECT_EQ(empty.event.message.audioFileKey(), std::nullopt);
    EXPECT_EQ(empty.senderOpenId(), std::nullopt);
    EXPECT_EQ(empty.eventCreateTime(QDateTime::currentDateTime()), std::nullopt);
}

TEST(FeishuEventPayloadTest, ContentAccessorsReadOnlyTheirOwnMessageType)
{
    // A text of blanks gives an empty string, while unreadable content, a missing key or a number
    // gives no value. Type names are case-sensitive, so "Text" yields nothing, and the image row
    // ignores the text and file_key lying beside its own key.
    const struct {
        const char *type;
        const char *content;
        std::optional<QString> text, image, audio;
    } cases[] = {
        {"text", "{\"text\":\"  hello\\n\"}", "hello", {}, {}},
        {"text", "{\"text\":\"   \"}", "", {}, {}},
        {"text", "not json", {}, {}, {}},
        {"text", "{\"other\":1}", {}, {}, {}},
        {"text", "{\"text\":5}", {}, {}, {}},
        {"Text", "{\"text\":\"hi\"}", {}, {}, {}},
        {"post", "{\"text\":\"hi\"}", {}, {}, {}},
        {"image", "{\"image_key\":\"img_1\",\"text\":\"hi\",\"file_key\":\"f\"}", {}, "img_1", {}},
        {"audio", "{\"file_key\":\"file_1\",\"duration\":3}", {}, {}, "file_1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.content);
        const auto message = FeishuPayloadMessage(c.type, c.content);
        EXPECT_EQ(message.textBody(), c.text);
        EXPECT_EQ(message.imageKey(), c.image);
        EXPECT_EQ(message.audioFileKey(), c.audio);
    }
}

TEST(FeishuEventPayloadTest, CreateTimeIsAPlausibleMillisecondText)
{
    const QDateTime now = QDateTime::fromString("2025-03-10T14:00:00", Qt::ISODate);
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // Midnight in local time is the earliest moment accepted; one millisecond before it is
    // refused.
    const QDateTime firstAccepted(QDate(2000, 1, 1), QTime(0, 0));
    // 14:00 plus one day less two hours is 12:00 on 11 March. This lies 22 hours ahead and is
    // accepted while three days ahead is not, so the upper limit is pinned only to somewhere
    // between the two.
    const QDateTime tomorrowNoon = now.addDays(1).addSecs(-2 * 3600);
    // The text is read as a floating-point number, so 1.7e12 equals 1700000000000, but spaces or
    // letters around it are refused. 1e300 is finite yet far too large for a 64-bit count of
    // milliseconds, so the range has to be checked before any conversion to an integer.
    const struct {
        QString text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"1700000000000", base},
        {"1700000000123", base.addMSecs(123)},
        {"1.7e12", base},
        {QString::number(tomorrowNoon.toMSecsSinceEpoch()), tomorrowNoon},
        {QString::number(now.addDays(3).toMSecsSinceEpoch()), std::nullopt},
        {QString::number(firstAccepted.toMSecsSinceEpoch()), firstAccepted},
        {QString::number(firstAccepted.toMSecsSinceEpoch() - 1), std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {" 1700000000000", std::nullopt},
        {"\t1700000000000", std::nullopt},
        {"1700000000000 ", std::nullopt},
        {"1700000000000x", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e300", std::nullopt},
    };
    for (const auto &c : cases) {
        FeishuEventPayload payload;
        payload.header = FeishuEventPayload::Header{c.text};
        EXPECT_EQ(payload.eventCreateTime(now), c.expected) << c.text.toStdString();
    }
}

} // namespace
