/*
 * Runs an HttpSession against a loopback server and checks what its futures deliver: a response
 * for any status, or a typed error for transport failures, cancellation and oversized bodies. The
 * overall time limit runs on a hand-driven clock, so minutes pass without waiting, while network
 * traffic and the idle limit run in real time. Waiting therefore goes through the Qt event loop,
 * which lets client and server work on the same thread.
 */
#include "Core/Network/HttpSession.h"
#include "Core/Network/QtTranslations.h"
#include "Core/Network/ResponseTooLargeError.h"
#include "Core/Network/TransportError.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class HttpSessionTest : public ::testing::Test {
protected:
    // The failure tests compare translated texts, so the translations must be installed before the
    // first test runs.
    static void SetUpTestSuite() { ASSERT_TRUE(QtTranslations::install()); }

    // Turns the event loop until the future finishes, for at most ten seconds, then returns its
    // response. For a failed future, result() throws and the test fails.
    HttpSession::Response settle(QFuture<HttpSession::Response> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future.result();
    }

    // The failure text of a future that must fail, or "" when it succeeded.
    template <typename Error>
    QString failure(QFuture<HttpSession::Response> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        try {
            future.waitForFinished();
            future.result();
        } catch (const Error &error) {
            // An error of another type is not caught here, so a failure of the wrong kind fails
            // the test.
            return error.message();
        }
        return QString();
    }

    HttpSession::Request request(const QString &url)
    {
        return {QUrl(url), {{"Authorization", "Bearer k"}, {"Content-Type", "application/json"}}, R"({"a":1})"};
    }

    // Must stay above the session, which takes its scheduler from it: members are built in this
    // order and destroyed in reverse, so the clock outlives the session.
    ManualScheduler clock;
    HttpSession session{nullptr, {}, clock.scheduler()};
    LoopbackHttpServer server;
};

TEST_F(HttpSessionTest, PostsHeadersAndBodyAndReturnsAnyStatusWithItsBody)
{
    // 429 and 500 are answers like any other; the caller judges the status, and the future does
    // not fail.
    for (const int status : {200, 201, 429, 500}) {
        server.answer(status, "body " + QByteArray::number(status));
        const auto response = settle(session.post(request(server.url("/v1/x"))));
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, "body " + QByteArray::number(status));
    }
    ASSERT_EQ(server.requests().size(), 4);
    const auto &sent = server.requests().last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/v1/x");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer k");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(sent.body, R"({"a":1})");
}

TEST_F(HttpSessionTest, RefusedConnectionFailsWithQtsTranslatedText)
{
    const QString url = server.url("/v1");
    server.stopListening();
    EXPECT_EQ(failure<TransportError>(session.post(request(url))), QStringLiteral("连接被拒绝"));
}

TEST_F(HttpSessionTest, OverallTimeLimitEndsAHeldExchangeAsATimeOut)
{
    // The true in the last field holds the exchange open, so nothing but a time limit or a cancel
    // can end it.
    server.script({{200, {}, {}, true}});
    auto future = session.post(request(server.url("/slow")));
    // The clock moves once the request has arrived, so that the limit ends an exchange that is
    // really under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    // The default limit is 180 s: after 179 s the future must still be open, and one more second
    // ends it.
    clock.advance(std::chrono::seconds(179));
    // Gives a time-out that fired too early the chance to show.
    QCoreApplication::processEvents();
    EXPECT_FALSE(future.isFinished());
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(failure<TransportError>(future), QStringLiteral("请求超时。"));
}

TEST_F(HttpSessionTest, IdleTransferTimeOutIsReportedAsATimeOutNotACancel)
{
    // The first limit is the idle one, 50 ms of real time. The hand-driven clock is never advanced
    // here, so the three-minute overall limit cannot be what ends the exchange.
    HttpSession impatient{nullptr, {std::chrono::milliseconds(50), std::chrono::minutes(3)}, clock.scheduler()};
    server.script({{200, {}, {}, true}});
    EXPECT_EQ(failure<TransportError>(impatient.post(request(server.url("/idle")))), QStringLiteral("请求超时。"));
}

TEST_F(HttpSessionTest, CancellingBeforeOrDuringTheExchangeFailsWithCancellation)
{
    CancellationToken early;
    early.cancel();
    EXPECT_EQ(failure<CancellationError>(session.post(request(server.url("/a")), early)), CancellationError().message());
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is sent for a cancelled token";

    server.script({{200, {}, {}, true}});
    CancellationToken late;
    auto future = session.post(request(server.url("/b")), late);
    // Waiting for the request makes sure that the cancel hits a running exchange, not one that has
    // yet to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    late.cancel();
    EXPECT_EQ(failure<CancellationError>(future), CancellationError().message());
    EXPECT_EQ(clock.pendingCount(), 0) << "the overall timer is cancelled with the exchange";
}

TEST_F(HttpSessionTest, FollowsOnlyRedirectsToTheSameOrigin)
{
    LoopbackHttpServer elsewhere;
    elsewhere.answer(200, "stolen");
    // The first answer redirects within the server and is followed; the second points to another
    // port, which is another origin, so the 307 itself becomes the response.
    server.script({{307, "same", {{"Location", "/moved"}}, false},
                   {307, "away", {{"Location", elsewhere.url("/collect").toUtf8()}}, false}});
    const auto response = settle(session.post(request(server.url("/start"))));
    EXPECT_EQ(response.status, 307);
    EXPECT_EQ(response.body, "away");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].path, "/moved");
    EXPECT_EQ(server.requests()[1].headers.value("authorization"), "Bearer k");
    // A 307 keeps the method and the body, so the followed request must carry the same JSON again.
    EXPECT_EQ(server.requests()[1].body, R"({"a":1})");
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the key must not reach another port";
}

TEST_F(HttpSessionTest, GetSendsNoBodyAndALimitRefusesOnlyALargerBody)
{
    server.answer(200, "0123456789");
    auto fits = request(server.url("/file?type=image"));
    // The limit is inclusive: the ten-byte body fits a limit of 10 and is refused at 9.
    fits.maxResponseBytes = 10;
    EXPECT_EQ(settle(session.get(fits)).body, "0123456789");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/file?type=image");
    // The request value does hold a body, which get() must leave out.
    EXPECT_TRUE(server.requests()[0].body.isEmpty());

    for (const bool viaGet : {true, false}) {
        auto tooSmall = request(server.url("/file"));
        tooSmall.maxResponseBytes = 9;
        auto future = viaGet ? session.get(tooSmall) : session.post(tooSmall);
        EXPECT_EQ(failure<ResponseTooLargeError>(future), ResponseTooLargeError().message());
    }
    EXPECT_EQ(clock.pendingCount(), 0) << "the overall timer is cancelled with the exchange";
}

} // namespace

TEST_F(HttpSessionTest, AContinuationMayDestroyTheSessionThatAnswered)
{
    server.answer(200, "ok");
    QObject context;
    auto *owned = new HttpSession;
    bool answered = false;
    // The continuation may run while the session is still delivering the answer, so the session
    // must not touch its own members after finishing the future.
    owned->post(request(server.url("/a"))).then(&context, [&](const HttpSession::Response &response) {
        answered = response.body == "ok";
        delete owned;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    QTest::qWait(0); // anything the exchange left queued must not touch the freed session
}
