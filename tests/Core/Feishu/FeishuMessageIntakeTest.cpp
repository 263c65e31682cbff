/*
 * Sends chat messages from a fake platform through the bridge and checks what comes out:
 * acknowledgements, reactions, replies, memo files and the bridge's own log. A test describes
 * messages as values, connects the bridge and hands them to deliver(), which turns each into an
 * event frame and waits for the expected number of acknowledgements and answers. Results are
 * compared after that wait, since the bridge answers asynchronously. The plain cases sit in a
 * table run by one parameterised test; failures, refusals and logging have their own.
 */
#include "FeishuBridgeFixture.h"
#include "support/LogCapture.h"
#include "Core/Feishu/FeishuChatCommands.h"

#include <QRegularExpression>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The defaults describe a message that gets filed: a private text from ou_me, the sender the
// table's config allows. A test changes just the fields it is about.
struct FeishuIntakeMessage {
    QString id = QStringLiteral("om_1");
    QString type = QStringLiteral("text");
    QJsonObject content{{"text", "买牛奶 #生活"}};
    std::optional<QString> chatType = QStringLiteral("p2p");
    std::optional<QString> sender = QStringLiteral("ou_me");

    QByteArray payload() const
    {
        // The content travels as JSON text inside the JSON message, so it is serialised on its own
        // first and has to be decoded separately on the other side.
        QJsonObject message{{"message_id", id}, {"message_type", type},
                            {"content", QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}};
        // An unset optional leaves the key out altogether instead of sending an empty string; the
        // row without a chat type depends on that difference.
        if (chatType)
            message["chat_type"] = *chatType;
        QJsonObject event{{"message", message}};
        if (sender)
            event["sender"] = QJsonObject{{"sender_id", QJsonObject{{"open_id", *sender}}}};
        return QJsonDocument(QJsonObject{{"event", event}}).toJson(QJsonDocument::Compact);
    }
    static FeishuIntakeMessage text(const QString &body, const QString &id = QStringLiteral("om_1"))
    {
        FeishuIntakeMessage message;
        message.id = id;
        message.content = QJsonObject{{"text", body}};
        return message;
    }
};

class FeishuMessageIntakeTest : public FeishuBridgeFixture {
protected:
    // Sends the events and waits for their acknowledgements and `reactions` reactions.
    void deliver(const QList<FeishuIntakeMessage> &messages, qsizetype acks, qsizetype answers)
    {
        for (const FeishuIntakeMessage &message : messages)
            platform.send(FakeFeishuPlatform::event(++m_seq, message.payload()));
        // Both counts are totals for the whole test, not per call: a second call after one
        // acknowledged message has to pass 2. m_seq runs on in the same way, so frame numbers
        // don't repeat.
        ASSERT_TRUE(waitUntil([&] { return platform.acks().size() == acks; })) << platform.acks().size();
        // Reactions and replies are added together. With answers at 0 this holds at once if
        // nothing was sent, so it doesn't wait for effects that come after the acknowledgement.
        ASSERT_TRUE(waitUntil([&] {
            return platform.requestsTo("/reactions").size() + platform.requestsTo("/reply").size() == answers;
        }));
    }
    // The pattern is tied to one day, so a memo a test plants elsewhere, such as
    // 2024-01-02/001.md, isn't counted as newly filed.
    QStringList memoFiles() const { return root.files().filter(QRegularExpression("^2024-05-10/\\d+\\.md$")); }

    quint64 m_seq = 0;
};

struct FeishuIntakeRow {
    const char *name;
    QList<FeishuIntakeMessage> messages;
    QStringList log;
    QList<QByteArray> reactions;
    qsizetype replies;
    qsizetype memos;
};

QList<FeishuIntakeRow> FeishuIntakeRows()
{
    FeishuIntakeMessage group;
    group.chatType = QStringLiteral("group");
    FeishuIntakeMessage stranger;
    stranger.sender = QStringLiteral("ou_other");
    FeishuIntakeMessage anonymous;
    anonymous.sender.reset();
    FeishuIntakeMessage sticker;
    sticker.type = QStringLiteral("sticker");
    sticker.content = QJsonObject{{"file_key", "k"}};
    FeishuIntakeMessage noChatType = FeishuIntakeMessage::text("没有聊天类型");
    noChatType.chatType.reset();
    using M = FeishuIntakeMessage;
    // A repeated id is dropped whole, while the same body under a new id is logged a second time
    // yet gives no second file or reaction. Command matching ignores surrounding blanks but not
    // case: " /zt\n" is answered, "/ZT" is filed.
    return {
        {"group chat", {group}, {}, {}, 0, 0},
        {"foreign sender", {stranger}, {}, {}, 0, 0},
        {"sender without open id", {anonymous}, {}, {}, 0, 0},
        {"text written", {M::text("买牛奶 #生活")}, {"买牛奶 #生活", "👍 已记录"}, {"THUMBSUP"}, 0, 1},
        {"no chat type is private", {noChatType}, {"没有聊天类型", "👍 已记录"}, {"THUMBSUP"}, 0, 1},
        {"delivered twice", {M::text("一次"), M::text("一次")}, {"一次", "👍 已记录"}, {"THUMBSUP"}, 0, 1},
        {"status command", {M::text(" /zt\n")}, {"Zavelo 已连接 ✓"}, {}, 1, 0},
        {"status in capitals is a memo", {M::text("/ZT")}, {"/ZT", "👍 已记录"}, {"THUMBSUP"}, 0, 1},
        {"blank text", {M::text("  ")}, {"😢 记录失败"}, {"CRY"}, 0, 0},
        {"sticker", {sticker}, {"😢 记录失败"}, {"CRY"}, 0, 0},
        {"same body under a new id", {M::text("同一句", "om_a"), M::text("同一句", "om_b")},
         {"同一句", "👍 已记录", "同一句"}, {"THUMBSUP"}, 0, 1},
    };
}

class FeishuIntakeOutcomeTest : public FeishuMessageIntakeTest, public ::testing::WithParamInterface<int> {};

TEST_P(FeishuIntakeOutcomeTest, LogReactionsAcknowledgementsAndFiles)
{
    const FeishuIntakeRow row = FeishuIntakeRows().at(GetParam());
    SCOPED_TRACE(row.name);
    connectBridge(activeConfig("ou_me"));
    // Ignored messages are acknowledged too, so this count equals the messages sent: two for the
    // row delivered twice, although it gets one reaction.
    deliver(row.messages, row.messages.size(), row.reactions.size() + row.replies);
    EXPECT_EQ(logTexts(), row.log);
    EXPECT_EQ(platform.reactions(), row.reactions);
    EXPECT_EQ(memoFiles().size(), row.memos);
    EXPECT_EQ(written.size(), row.memos);
}

// The range is half-open and covers indexes 0 to 10 of the eleven rows; a new row runs only once
// the end is raised with it.
INSTANTIATE_TEST_SUITE_P(Rows, FeishuIntakeOutcomeTest, ::testing::Range(0, 11));

TEST_F(FeishuMessageIntakeTest, AFailedWriteGetsTheCryingReactionAndIsStillAcknowledged)
{
    root.write("2024-05-10", QByteArray("a file where the day folder belongs"));
    connectBridge();
    deliver({FeishuIntakeMessage::text("写不进去")}, 1, 1);
    EXPECT_EQ(platform.reactions(), QList<QByteArray>{"CRY"});
    EXPECT_EQ(logTexts(), (QStringList{"写不进去", "😢 记录失败"}));
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(FeishuMessageIntakeTest, AFailedReplyStaysInTheLogAndIsLogged)
{
    LogCapture log;
    // The token request succeeds as HTTP but carries a non-zero code in its body, so no token is
    // obtained and no reply request goes out.
    platform.answer("/open-apis/auth/v3/tenant_access_token/internal", 200, R"({"code":99})");
    connectBridge();
    deliver({FeishuIntakeMessage::text("/状态")}, 1, 0);
    // deliver() waited for the acknowledgement alone, and the failure may be logged later, so this
    // line gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return log.contains("回复失败："); }));
    EXPECT_FALSE(log.lines(QtCriticalMsg).filter("回复失败：").isEmpty());
    EXPECT_EQ(logTexts(), QStringList{"Zavelo 已连接 ✓"});
    EXPECT_TRUE(platform.requestsTo("/reply").isEmpty());
}

// With no allowed sender anyone may file memos, but nobody gets journal content back.
TEST_F(FeishuMessageIntakeTest, WithoutAnAllowedSenderReadCommandsAreRefused)
{
    root.write("2024-01-02/001.md", QByteArray("---\ncreated: 2024-01-02T10:00:00\n---\n秘密\n"));
    connectBridge(activeConfig());
    deliver({FeishuIntakeMessage::text("翻旧账", "om_r"), FeishuIntakeMessage::text("发我今天的日记", "om_q")}, 2, 2);
    const QByteArray refusal = FeishuChatCommands::refusal("ou_me").toUtf8();
    for (const auto &reply : platform.requestsTo("/reply")) {
        EXPECT_TRUE(QJsonDocument::fromJson(reply.body)["content"].toString().contains("ou_me"));
        EXPECT_FALSE(reply.body.contains("秘密"));
    }
    EXPECT_EQ(logTexts().count(QString::fromUtf8(refusal)), 2);
    EXPECT_TRUE(memoFiles().isEmpty());
}

// The reply texts sent so far, in order.
QStringList FeishuIntakeReplies(const FakeFeishuPlatform &platform)
{
    QStringList texts;
    for (const auto &request : platform.requestsTo("/reply")) {
        // The counterpart of payload(): the content is itself JSON text and takes a second parse.
        // A body that isn't the expected JSON yields an empty string, which still shows up as an
        // entry in the comparison.
        const QString content = QJsonDocument::fromJson(request.body)["content"].toString();
        texts.append(QJsonDocument::fromJson(content.toUtf8())["text"].toString());
    }
    return texts;
}

// A file named like an old day made the random memory throw out of the socket's signal.
TEST_F(FeishuMessageIntakeTest, ARandomMemoryOverAFileNamedLikeADayAnswersABlankPage)
{
    root.write("2024-01-02", QByteArray("a file where a day folder would be"));
    connectBridge(activeConfig("ou_me"));
    deliver({FeishuIntakeMessage::text("翻旧账", "om_r")}, 1, 1);
    EXPECT_EQ(FeishuIntakeReplies(platform), QStringList{"那天是空白页，再抽一次？"});
    EXPECT_EQ(platform.connectionCount(), 1);
}

// Whatever the handling of a message throws ends at the bridge: logged, the frame
// acknowledged, and the next message still taken on the same connection.
TEST_F(FeishuMessageIntakeTest, AThrowWhileHandlingAMessageIsLoggedAcknowledgedAndTheConnectionStays)
{
    LogCapture log;
    memoWrittenFails = true;
    connectBridge(activeConfig("ou_me"));
    deliver({FeishuIntakeMessage::text("第一条", "om_a")}, 1, 0);
    EXPECT_TRUE(log.contains("处理消息出错：")) << log.lines().join('\n').toStdString();

    memoWrittenFails = false;
    deliver({FeishuIntakeMessage::text("第二条", "om_b")}, 2, 1);
    EXPECT_EQ(platform.reactions(), QList<QByteArray>{"THUMBSUP"});
    // Two files but one reaction: the first message's memo was already on disk when its handling
    // failed.
    EXPECT_EQ(memoFiles().size(), 2);
    EXPECT_EQ(platform.connectionCount(), 1);
}

// Senders and message ids name people and their messages: they are logged as private
// values, and only a missing sender shows as "nil".
TEST_F(FeishuMessageIntakeTest, SendersAndMessageIdsAreLoggedAsPrivateValues)
{
    LogCapture log;
    FeishuIntakeMessage stranger = FeishuIntakeMessage::text("你好", "om_stranger");
    stranger.sender = QStringLiteral("ou_other");
    FeishuIntakeMessage anonymous = FeishuIntakeMessage::text("你好", "om_anonymous");
    anonymous.sender.reset();
    FeishuIntakeMessage group = FeishuIntakeMessage::text("你好", "om_group");
    group.chatType = QStringLiteral("group");
    connectBridge(activeConfig("ou_me"));
    // Five frames, five acknowledgements, one answer: three messages are ignored, om_twice is
    // filed once and its repeat is skipped.
    deliver({stranger, anonymous, group, FeishuIntakeMessage::text("一次", "om_twice"),
             FeishuIntakeMessage::text("一次", "om_twice")},
            5, 1);
    const QString lines = log.lines().join('\n');
    for (const char *secret : {"ou_other", "ou_me", "om_stranger", "om_group", "om_twice"})
        EXPECT_FALSE(lines.contains(QString::fromUtf8(secret))) << secret << "\n" << lines.toStdString();
    EXPECT_TRUE(lines.contains("忽略非白名单发送者 open_id=<private>"));
    EXPECT_TRUE(lines.contains("忽略非白名单发送者 open_id=nil"));
    EXPECT_TRUE(lines.contains("跳过重复消息 <private>"));
}

} // namespace
