/*
 * Drives FeishuAPI over real HTTP against a loopback server and checks both directions: the
 * method, path, headers and JSON it sends, and the value or error it makes of each answer. A test
 * sets the server's answer, starts a call, waits for its future through settle() or failure(), and
 * then looks at the recorded requests. An answer stays in force until the next one is set, so
 * several calls may share it. Token fetches judge the body alone, while the other calls look at
 * the HTTP status first.
 */
#include "Core/Extensions/DecodingError.h"
#include "Core/Feishu/FeishuAPI.h"
#include "Core/Feishu/FeishuError.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test its own server, session and client. The two helpers wait for a future by turning
// the event loop: settle() passes its value on, and failure() turns an expected error into its
// message.
class FeishuAPITest : public ::testing::Test {
protected:
    template <typename T>
    T settle(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        // A QFuture<void> has no result to return; waitForFinished() is still called because it
        // rethrows an exception stored in the future.
        if constexpr (std::is_void_v<T>)
            future.waitForFinished();
        else
            return future.result();
    }

    // The message of the error the future failed with, "" when it succeeded.
    template <typename Error, typename T>
    QString failure(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        // Only the named error type is caught. A failure of another type escapes and fails the
        // test, so the template argument is itself part of the check.
        try {
            future.waitForFinished();
        } catch (const Error &error) {
            return error.message();
        }
        return QString();
    }

    // A negative index, the default, selects the latest request. A body that is not a JSON object
    // gives an empty object.
    QJsonObject sentJson(qsizetype index = -1) const
    {
        const auto &requests = server.requests();
        return QJsonDocument::fromJson(requests.value(index < 0 ? requests.size() - 1 : index).body).object();
    }

    // The api is built from the session and the server's address, so it is declared after both and
    // destroyed before them.
    LoopbackHttpServer server;
    HttpSession session;
    FeishuAPI api{session, QUrl(server.url())};
};

TEST_F(FeishuAPITest, TokenRequestAndItsAnswers)
{
    server.answer(200, R"({"code":0,"tenant_access_token":"t-1","expire":3600})");
    const auto token = settle(api.fetchToken("cli_a", "s e"));
    EXPECT_EQ(token.token, "t-1");
    EXPECT_EQ(token.lifetimeSeconds, 3600);
    const auto &sent = server.requests().last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/open-apis/auth/v3/tenant_access_token/internal");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(sentJson(), (QJsonObject{{"app_id", "cli_a"}, {"app_secret", "s e"}}));

    // An empty token still counts as an answer, and a missing "expire" falls back to 7200 seconds.
    server.answer(200, R"({"code":0,"tenant_access_token":""})");
    EXPECT_EQ(settle(api.fetchToken("a", "b")).lifetimeSeconds, 7200);

    // A missing token is a failure even with code 0, and the HTTP status 500 does not show in the
    // message: the code in the body decides.
    const struct {
        int status;
        QByteArray body;
        QString tokenFailure;
    } failures[] = {
        {200, R"({"code":0})", "获取 token 失败 code=0"},
        {500, R"({"code":10003,"msg":"bad"})", "获取 token 失败 code=10003"},
    };
    for (const auto &f : failures) {
        server.answer(f.status, f.body);
        EXPECT_EQ(failure<FeishuError>(api.fetchToken("a", "b")), f.tokenFailure);
    }
    // Bodies without an integer "code" (no JSON, key absent, a string, an array) fail as
    // DecodingError, not as the FeishuError of a refused request.
    for (const QByteArray &body : {QByteArray("<html>"), QByteArray(R"({"tenant_access_token":"t"})"),
                                  QByteArray(R"({"code":"0"})"), QByteArray("[1]")}) {
        server.answer(500, body);
        EXPECT_FALSE(failure<DecodingError>(api.fetchToken("a", "b")).isEmpty()) << body.constData();
    }
}

TEST_F(FeishuAPITest, EndpointRequestAndItsAnswers)
{
    server.answer(200, R"({"code":0,"data":{"URL":"wss://x/ws?device_id=1&service_id=42","ClientConfig":{"PingInterval":120}}})");
    const auto endpoint = settle(api.fetchEndpoint("cli_a", "sec"));
    EXPECT_EQ(endpoint.url, "wss://x/ws?device_id=1&service_id=42");
    EXPECT_EQ(endpoint.serviceID, 42);
    EXPECT_EQ(endpoint.pingIntervalSeconds, 120.0);
    EXPECT_EQ(server.requests().last().path, "/callback/ws/endpoint");
    EXPECT_EQ(server.requests().last().headers.value("content-type"), "application/json");
    EXPECT_EQ(sentJson(), (QJsonObject{{"AppID", "cli_a"}, {"AppSecret", "sec"}}));

    // A root address ending in a slash must not lead to a doubled slash in the request path.
    FeishuAPI slashed{session, QUrl(server.url("/"))};
    server.answer(200, R"({"code":0,"data":{"URL":"wss://x/ws","ClientConfig":{}}})");
    settle(slashed.fetchEndpoint("a", "b"));
    EXPECT_EQ(server.requests().last().path, "/callback/ws/endpoint");
    const auto plain = settle(api.fetchEndpoint("a", "b"));
    // The endpoint replaces a missing service id by 0, whereas extractServiceID() reports it as no
    // value. A missing ping interval stays empty, leaving the choice to the caller.
    EXPECT_EQ(plain.serviceID, 0);
    EXPECT_EQ(plain.pingIntervalSeconds, std::nullopt);

    // Any status but 200 fails before the body counts: 503 fails with a usable URL in the body,
    // and so does 201. With 200, code 0 without a URL is still an error, and a missing "msg" reads
    // "unknown".
    const struct {
        int status;
        QByteArray body;
        QString message;
    } failures[] = {
        {503, R"({"code":0,"data":{"URL":"wss://x"}})", "飞书 HTTP 错误 503"},
        {201, "", "飞书 HTTP 错误 201"},
        {200, R"({"code":0,"data":{}})", "飞书 API 错误 code=0 unknown"},
        {200, R"({"code":1000040351,"msg":"no permission"})", "飞书 API 错误 code=1000040351 no permission"},
    };
    for (const auto &f : failures) {
        server.answer(f.status, f.body);
        EXPECT_EQ(failure<FeishuError>(api.fetchEndpoint("a", "b")), f.message);
    }
}

TEST_F(FeishuAPITest, ServiceIdIsAStrictDecimalInt32)
{
    // The value is percent-decoded first, so "%2B7" becomes "+7" and gives 7, while a space is
    // refused. 2147483648 is one above the qint32 maximum and gives no value. The key is
    // case-sensitive, and the first of two wins.
    const struct {
        const char *url;
        std::optional<qint32> serviceID;
    } cases[] = {
        {"wss://x/ws?device_id=1&service_id=42", 42},
        {"wss://x/ws?device_id=1", std::nullopt},
        {"wss://x/ws", std::nullopt},
        {"wss://x/ws?service_id=abc", std::nullopt},
        {"wss://x/ws?service_id=", std::nullopt},
        {"wss://x/ws?service_id", std::nullopt},
        {"wss://x/ws?service_id=2147483648", std::nullopt},
        {"wss://x/ws?service_id=2147483647", 2147483647},
        {"wss://x/ws?service_id=%2B7", 7},
        {"wss://x/ws?service_id=-3", -3},
        {"wss://x/ws?service_id= 5", std::nullopt},
        {"wss://x/ws?service_id=9&service_id=8", 9},
        {"wss://x/ws?Service_id=9", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FeishuAPI::extractServiceID(c.url), c.serviceID) << c.url;
}

TEST_F(FeishuAPITest, ReplyAndReactionSendTheirBodiesAndFailOnARejection)
{
    server.answer(200, R"({"code":0,"data":{}})");
    settle(api.replyToMessage("om_1", "你好\n\"x\"", "tok"));
    const auto &reply = server.requests().last();
    EXPECT_EQ(reply.path, "/open-apis/im/v1/messages/om_1/reply");
    EXPECT_EQ(reply.headers.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(reply.headers.value("authorization"), "Bearer tok");
    const QJsonObject body = sentJson();
    EXPECT_EQ(body.value("msg_type").toString(), "text");
    // "content" is a string that itself holds JSON, so the text is escaped once within it and
    // again by the outer body. After the outer parse, the line break and quotes must still be in
    // escaped form.
    EXPECT_EQ(body.value("content").toString(), QStringLiteral(R"({"text":"你好\n\"x\""})"));

    settle(api.addReaction("om_1", "THUMBSUP", "tok"));
    EXPECT_EQ(server.requests().last().path, "/open-apis/im/v1/messages/om_1/reactions");
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer tok");
    EXPECT_EQ(sentJson(), (QJsonObject{{"reaction_type", QJsonObject{{"emoji_type", "THUMBSUP"}}}}));

    // Both calls share these rules. The HTTP status outranks the body, so 400 hides code 230001;
    // with status 200 a non-zero code is a rejection, and a body that is not JSON is a FeishuError
    // here, unlike in fetchToken().
    const struct {
        int status;
        QByteArray body;
        QString message;
    } rejections[] = {
        {400, R"({"code":230001,"msg":"bad id"})", "飞书 HTTP 错误 400"},
        {503, "", "飞书 HTTP 错误 503"},
        {200, R"({"code":230002,"msg":"bot not in chat"})", "飞书 API 错误 code=230002 bot not in chat"},
        {200, R"({"code":9})", "飞书 API 错误 code=9 unknown"},
        {200, "<html>", "飞书返回无效响应"},
    };
    for (const auto &r : rejections) {
        server.answer(r.status, r.body);
        EXPECT_EQ(failure<FeishuError>(api.replyToMessage("om_1", "x", "tok")), r.message);
        EXPECT_EQ(failure<FeishuError>(api.addReaction("om_1", "CRY", "tok")), r.message);
    }
}

TEST_F(FeishuAPITest, IdsAndKeysStayInsideTheirPathSegment)
{
    server.answer(200, R"({"code":0})");
    settle(api.replyToMessage("om_1/../../auth?x=1", "x", "tok"));
    // Slashes and the question mark are percent-encoded, so an id can neither climb to another
    // path nor add a query.
    EXPECT_EQ(server.requests().last().path.toStdString(), "/open-apis/im/v1/messages/om_1%2F..%2F..%2Fauth%3Fx%3D1/reply");
    settle(api.addReaction("a#b c", "CRY", "tok"));
    EXPECT_EQ(server.requests().last().path.toStdString(), "/open-apis/im/v1/messages/a%23b%20c/reactions");

    server.answer(200, "img");
    EXPECT_EQ(settle(api.downloadMessageResource("om/1", "k?type=file", "tok", FeishuAPI::ResourceType::image)), "img");
    // The "?type=file" inside the key is encoded as part of the segment, leaving "type=image" as
    // the only query.
    EXPECT_EQ(server.requests().last().path.toStdString(),
              "/open-apis/im/v1/messages/om%2F1/resources/k%3Ftype%3Dfile?type=image");

    // A whole segment of dots would be dropped from the path on the way out.
    const qsizetype sent = server.requests().size();
    // An empty id or key would leave an empty segment, so it is refused along with the dot
    // segments.
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_EQ(failure<FeishuError>(api.replyToMessage(bad, "x", "tok")), "飞书消息标识无效");
        EXPECT_EQ(failure<FeishuError>(api.addReaction(bad, "CRY", "tok")), "飞书消息标识无效");
        EXPECT_EQ(failure<FeishuError>(api.downloadMessageResource("om_1", bad, "tok", FeishuAPI::ResourceType::file)),
                  "飞书消息标识无效");
    }
    // The unchanged count shows that the refusals happen before anything is sent.
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(FeishuAPITest, DownloadIsAGetWithTheTokenAndALimit)
{
    // Ten bytes pass a limit of 10 and fail a limit of 9, so the limit is inclusive. The message
    // names 100 MB whatever limit was passed.
    server.answer(200, "0123456789");
    EXPECT_EQ(settle(api.downloadMessageResource("om_1", "file_v2", "tok", FeishuAPI::ResourceType::file, 10)),
              "0123456789");
    const auto &sent = server.requests().last();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/open-apis/im/v1/messages/om_1/resources/file_v2?type=file");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer tok");
    EXPECT_TRUE(sent.body.isEmpty());

    EXPECT_EQ(failure<FeishuError>(api.downloadMessageResource("om_1", "k", "tok", FeishuAPI::ResourceType::file, 9)),
              "飞书资源超过 100 MB");
    server.answer(404, "gone");
    EXPECT_EQ(failure<FeishuError>(api.downloadMessageResource("om_1", "k", "tok", FeishuAPI::ResourceType::image)),
              "飞书 HTTP 错误 404");
}

} // namespace
