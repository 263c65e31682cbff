/*
 * Runs the list client against a loopback HTTP server and checks the request it sends, the error
 * texts it ends in, its retries and its handling of redirects. Most tests set the server's answer,
 * call fetch and compare the page or error text. Retry pauses go through a manual scheduler, so
 * the retry test moves time forward itself instead of sleeping.
 */
#include "Import/Dedao/DedaoNoteListClient.h"
#include "Core/Network/HttpSession.h"
#include "Import/Dedao/DedaoSyncError.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class DedaoNoteListClientTest : public ::testing::Test {
protected:
    // The page, or the text of the error it failed with.
    std::variant<DedaoListResponse, QString> fetch(const std::optional<QString> &cursor = std::nullopt)
    {
        QFuture<DedaoListResponse> future =
            client.fetchPage(QStringLiteral("cli_1"), QStringLiteral("gk_live_key"), cursor);
        // The request and the server both need the event loop, which qWaitFor keeps running. After
        // that, result() rethrows the exception stored in the future, which is how a
        // DedaoSyncError reaches the catch.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        try {
            return future.result();
        } catch (const DedaoSyncError &error) {
            return error.message();
        }
    }
    // A page turns into a fixed text, so an unexpected success fails as a plain mismatch instead
    // of a bad variant access.
    static QString errorOf(const std::variant<DedaoListResponse, QString> &outcome)
    {
        return std::holds_alternative<QString>(outcome) ? std::get<QString>(outcome) : QStringLiteral("<page>");
    }

    LoopbackHttpServer server;
    ManualScheduler pauses;
    HttpSession session;
    // Declared last because members are built from top to bottom, and the client takes the
    // session, the server's address and the scheduler of pauses.
    DedaoNoteListClient client{session, QUrl(server.url()), pauses.scheduler()};
};

TEST_F(DedaoNoteListClientTest, SendsTheTwoCredentialHeadersAndTheCursorAsTheOnlyQuery)
{
    server.answer(200, R"({"success": true, "data": {}})");
    fetch();
    fetch(QStringLiteral(""));
    // Left as they are, these characters would split the cursor into two parameters, so & must
    // travel as %26, = as %3D and + as %2B.
    fetch(QStringLiteral("a&b=c+d"));
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/open/api/v1/resource/note/list");
    EXPECT_EQ(server.requests()[1].path, "/open/api/v1/resource/note/list") << "an empty cursor sends no query";
    EXPECT_EQ(server.requests()[2].path, "/open/api/v1/resource/note/list?cursor=a%26b%3Dc%2Bd");
    EXPECT_EQ(server.requests()[0].headers.value("x-client-id"), "cli_1");
    EXPECT_EQ(server.requests()[0].headers.value("authorization"), "gk_live_key") << "no scheme word in front";
}

TEST_F(DedaoNoteListClientTest, FailuresEndInTheirTexts)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QString text;
    };
    // The 429 row has a body that would decode as a good page, so the status must be judged first.
    // The rate limit row lacks retryable and must fail at once: a retry would wait on a pause that
    // nobody advances, and fetch would time out.
    const QList<Case> cases{
        {"429 whatever the body", 429, R"({"success": true, "data": {}})", QStringLiteral("接口返回 HTTP 429")},
        {"500", 500, "", QStringLiteral("接口返回 HTTP 500")},
        {"success without data", 200, R"({"success": true})", QStringLiteral("未知错误")},
        {"rate limited at once", 200, R"({"success": false, "error": {"code": 10202, "message": "太快了"}})",
         QStringLiteral("接口限速：太快了，请稍后再试")},
        {"another code without message", 200, R"({"success": false, "error": {"code": 1}})",
         QStringLiteral("未知错误")},
        {"undecodable", 200, "{", QStringLiteral("接口返回了无法解析的数据")},
    };
    for (const Case &c : cases) {
        server.answer(c.status, c.body);
        EXPECT_EQ(errorOf(fetch()), c.text) << c.name;
    }
}

TEST_F(DedaoNoteListClientTest, ARetryableRateLimitIsAskedThreeTimesTwoAndAHalfSecondsApart)
{
    server.answer(200, R"({"success": false, "error": {"code": 10202, "message": "慢点", "retryable": true}})");
    QFuture<DedaoListResponse> future = client.fetchPage(QStringLiteral("c"), QStringLiteral("k"), std::nullopt);
    // Both conditions are needed: the server counts the request before the client has handled the
    // answer, and time advanced before the pause is pending would not count towards it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1 && pauses.pendingCount() == 1; }, 10000));
    pauses.advance(std::chrono::milliseconds(2499));
    EXPECT_EQ(server.requests().size(), 1);
    // 2499 ms must not be enough; this last millisecond completes the 2.5 seconds and releases the
    // second request.
    pauses.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2 && pauses.pendingCount() == 1; }, 10000));
    pauses.advance(DedaoNoteListClient::retryDelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_EQ(server.requests().size(), 3);
    // Three requests have only two pauses between them, and none may be left waiting for a fourth.
    EXPECT_EQ(pauses.pendingCount(), 0);
    try {
        // On a future that holds an exception this call throws it, so FAIL is reached only if a
        // page came back.
        future.waitForFinished();
        FAIL() << "no page";
    } catch (const DedaoSyncError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("接口限速：慢点，请稍后再试"));
    }
}

TEST_F(DedaoNoteListClientTest, ARedirectToAnotherPortNeverCarriesTheCredentials)
{
    LoopbackHttpServer elsewhere;
    // The other server would answer with a good page, so a followed redirect would show both as a
    // success and as a recorded request.
    elsewhere.answer(200, R"({"success": true, "data": {}})");
    server.script(
        {LoopbackHttpServer::Answer{307, {}, {{"Location", elsewhere.url(QStringLiteral("/steal")).toUtf8()}}, false}});
    EXPECT_EQ(errorOf(fetch()), QStringLiteral("接口返回 HTTP 307"));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

} // namespace
