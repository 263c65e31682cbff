/*
 * Pins down what AIService sends and returns: the address built from a config, the headers and
 * JSON body of both protocols, and the text or error that ends a chat. Cases build a config with
 * configFor, start a chat on the fixture's clock scheduler and turn its future into one string
 * with outcome, where expected failures start with "!". The server must be given its reply before
 * the chat starts, and its recorded requests are read after the chat has ended.
 */
#include "AI/AIService.h"
#include "AIServiceFixture.h"
#include "Core/Network/TransportError.h"

#include <QJsonArray>

namespace {

using Provider = AIConfig::Provider;

class AIServiceTest : public AIServiceFixture {};

TEST_F(AIServiceTest, EndpointFollowsTheEffectiveBaseUrlOfEachProvider)
{
    struct Case {
        Provider provider;
        std::optional<QString> baseURL;
        QString endpoint;
    };
    const Case cases[] = {
        {Provider::claude, std::nullopt, "https://api.anthropic.com/v1/messages"},
        {Provider::deepseek, std::nullopt, "https://api.deepseek.com/v1/chat/completions"},
        {Provider::qwen, std::nullopt, "https://dashscope.aliyuncs.com/compatible-mode/v1/chat/completions"},
        // The service's version is already in the base: no "/v1" in between.
        {Provider::doubao, std::nullopt, "https://ark.cn-beijing.volces.com/api/v3/chat/completions"},
        {Provider::mi, std::nullopt, "https://api.xiaomimimo.com/v1/chat/completions"},
        {Provider::openai, std::nullopt, "https://api.openai.com/v1/chat/completions"},
        {Provider::custom, std::nullopt, "/v1/chat/completions"},
        {Provider::openai, QString("https://proxy.example/"), "https://proxy.example//v1/chat/completions"},
        {Provider::claude, QString(""), "https://api.anthropic.com/v1/messages"},
    };
    for (const Case &c : cases) {
        AIConfig config;
        config.provider = c.provider;
        config.baseURL = c.baseURL;
        EXPECT_EQ(AIService::endpoint(config), c.endpoint) << c.provider.rawValue().toStdString();
    }
}

TEST_F(AIServiceTest, RequestPathsReachTheServerPerProvider)
{
    struct Case {
        Provider provider;
        QString basePath;
        QByteArray path;
    };
    const Case cases[] = {
        {Provider::claude, "", "/v1/messages"},
        {Provider::deepseek, "", "/v1/chat/completions"},
        {Provider::qwen, "/compatible-mode", "/compatible-mode/v1/chat/completions"},
        {Provider::doubao, "/api/v3", "/api/v3/chat/completions"},
        {Provider::custom, "/gateway", "/gateway/v1/chat/completions"},
    };
    // This single reply serves all the cases below. An error status is enough, because only the
    // path that reached the server is compared.
    server.answer(500, "");
    for (const Case &c : cases) {
        // The result is dropped on purpose, but running the chat to its end ensures that last()
        // below is the request of this case.
        outcome(AIService(configFor(c.provider, c.basePath), clock.scheduler()).chat("s", "u", 5));
        EXPECT_EQ(server.requests().last().path, c.path) << c.provider.rawValue().toStdString();
    }
}

TEST_F(AIServiceTest, MessagesProtocolSendsKeyHeaderAndSystemField)
{
    // The space before and the newline after OK must come back in the answer, so the reply text is
    // not trimmed.
    server.answer(200, R"({"content":[{"type":"text","text":" OK\n"}]})");
    EXPECT_EQ(outcome(AIService(configFor(Provider::claude), clock.scheduler()).chat("sys", "hello", 2048)), " OK\n");
    const auto &sent = server.requests().last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(sent.headers.value("x-api-key"), "sk-test");
    EXPECT_EQ(sent.headers.value("anthropic-version"), "2023-06-01");
    // The key travels in one header per protocol: x-api-key here, authorization for chat
    // completions.
    EXPECT_FALSE(sent.headers.contains("authorization"));
    // The system prompt is a top-level field here, not a message. The whole object is compared, so
    // an extra field fails the test too.
    const QJsonObject expected{{"model", "m-1"},
                               {"max_tokens", 2048},
                               {"system", "sys"},
                               {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "hello"}}}}};
    EXPECT_EQ(sentBody(), expected);
}

TEST_F(AIServiceTest, ChatCompletionsProtocolSendsBearerKeyAndBothMessagesEvenWhenEmpty)
{
    server.answer(200, chatAnswer("fine"));
    AIConfig config = configFor(Provider::deepseek);
    // Three spaces are not an empty key, so the chat is not refused, and the key goes out as
    // typed: one separating space plus three makes the four spaces after "Bearer" below.
    config.apiKey = QStringLiteral("   ");
    EXPECT_EQ(outcome(AIService(config, clock.scheduler()).chat("", "", 10)), "fine");
    const auto &sent = server.requests().last();
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer    ");
    EXPECT_FALSE(sent.headers.contains("x-api-key"));
    // Empty texts do not drop their messages: the system entry still comes first and the user
    // entry second.
    const QJsonObject expected{{"model", "m-1"},
                               {"max_tokens", 10},
                               {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", ""}},
                                                       QJsonObject{{"role", "user"}, {"content", ""}}}}};
    EXPECT_EQ(sentBody(), expected);
}

TEST_F(AIServiceTest, ResponsesBecomeAnswersOrTheUsersErrorText)
{
    struct Case {
        Provider provider;
        int status;
        QByteArray body;
        QString outcome;
    };
    // Only status 200 is read as an answer: 201 with a valid body still fails and quotes that
    // body. An empty body leaves nothing after the colon, while bytes that are not UTF-8 are
    // replaced by a fixed text. For Claude the first content element decides, so a text element
    // after tool_use is not picked up.
    const Case cases[] = {
        {Provider::openai, 200, chatAnswer(" trimmed? no\n"), " trimmed? no\n"},
        {Provider::openai, 201, chatAnswer("ok"), "!API 错误: HTTP 201: " + QString::fromUtf8(chatAnswer("ok"))},
        {Provider::openai, 429, "", "!API 错误: HTTP 429: "},
        {Provider::openai, 500, "\xff\xfe", "!API 错误: HTTP 500: 未知错误"},
        {Provider::openai, 200, R"({"choices":[{"message":{"content":null}}]})", "!解码错误: 无法解析 OpenAI 响应"},
        {Provider::openai, 200, R"({"choices":[]})", "!解码错误: 无法解析 OpenAI 响应"},
        {Provider::claude, 200, R"({"content":[{"type":"tool_use"},{"type":"text","text":"late"}]})",
         "!解码错误: 无法解析 Claude 响应"},
        {Provider::claude, 200, R"(["content"])", "!解码错误: 无法解析 Claude 响应"},
    };
    for (const Case &c : cases) {
        // Set anew for each case before the chat starts, since status and body are what varies
        // here.
        server.answer(c.status, c.body);
        EXPECT_EQ(outcome(AIService(configFor(c.provider), clock.scheduler()).chat("s", "u", 5)), c.outcome)
            << c.status << " " << c.body.toStdString();
    }
}

TEST_F(AIServiceTest, BodyThatIsNotJsonFailsWithTheParsersText)
{
    // The body breaks off in the JSON parser, before any lookup of answer fields. The parser's
    // wording is not pinned, only that the chat fails and that the text is not the decoding error
    // used for valid JSON of the wrong shape.
    server.answer(200, "<html>");
    const QString text = outcome(AIService(configFor(Provider::openai), clock.scheduler()).chat("s", "u", 5));
    EXPECT_TRUE(text.startsWith("!")) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("解码错误"))) << "the parser's own error, not the client's";
}

TEST_F(AIServiceTest, RefusesWithoutKeyOrValidAddressBeforeSending)
{
    AIConfig noKey = configFor(Provider::openai);
    noKey.apiKey.clear();
    EXPECT_EQ(outcome(AIService(noKey, clock.scheduler()).chat("s", "u", 5)), "!AI 未配置，请在设置中填写 API Key");

    // The space in the host makes the address invalid, and the message repeats it as typed so that
    // the user can find the mistake.
    AIConfig badBase = configFor(Provider::openai);
    badBase.baseURL = QStringLiteral("http://exa mple.com");
    EXPECT_EQ(outcome(AIService(badBase, clock.scheduler()).chat("s", "u", 5)),
              "!网络错误: 无效的 API 地址：http://exa mple.com");
    // Covers both chats above: neither the missing key nor the bad address may cause a request.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AIServiceTest, TransportFailuresPassThroughUnchanged)
{
    AIConfig custom = configFor(Provider::custom);
    // With an empty base and no default for custom, the endpoint is only "/v1/chat/completions",
    // which names no host. The failure must arrive as the TransportError itself.
    custom.baseURL = QString();
    auto relative = AIService(custom, clock.scheduler()).chat("s", "u", 5);
    // Checked first because waitForFinished would block for good on a future that never ends. It
    // also rethrows the exception stored in the future.
    ASSERT_TRUE(settles(relative));
    EXPECT_THROW(relative.waitForFinished(), TransportError);

    server.script({{200, {}, {}, true}});
    // The AIService is a temporary and is destroyed at the end of this statement, while its
    // request is still running.
    auto held = AIService(configFor(Provider::openai), clock.scheduler()).chat("s", "u", 5);
    // The clock may move only once the request has reached the server. The count is 1 because the
    // address without a host never got there. The 10000 ms are real waiting time, the three
    // minutes below are time on the test clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    clock.advance(std::chrono::minutes(3));
    EXPECT_EQ(outcome(held), "!请求超时。") << "the request outlives its service object";
}

TEST_F(AIServiceTest, ConnectionTestAsksForOneWord)
{
    server.answer(200, chatAnswer("OK"));
    EXPECT_EQ(outcome(AIService(configFor(Provider::mi), clock.scheduler()).testConnection()), "OK");
    EXPECT_EQ(sentBody()["max_tokens"].toInt(), 10);
    EXPECT_EQ(sentBody()["messages"][0]["content"].toString(), "You are a helpful assistant.");
    EXPECT_EQ(sentBody()["messages"][1]["content"].toString(), "Say 'OK' in one word.");
}

} // namespace
