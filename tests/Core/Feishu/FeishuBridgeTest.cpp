/*
 * Follows a FeishuBridge through its connection's life: start, pings, acknowledgements, retries,
 * reconnecting, a changed configuration and stop. The bridge asks the fake platform for an
 * endpoint, opens the WebSocket named there and exchanges frames, while a manual clock releases
 * its timers. A typical test waits for network effects with waitUntil(), then advances the timers
 * by an exact amount. Further tests cover the token cache and, without a bridge, the assembler
 * that joins fragmented events.
 */
#include "Core/Feishu/FeishuFragmentAssembler.h"
#include "FeishuBridgeFixture.h"
#include "support/LogCapture.h"

namespace {

using FeishuBridgeTest = FeishuBridgeFixture;

const QByteArray FeishuBridgeTestGroupEvent =
    R"({"header":{"create_time":"1715342400000"},"event":{"message":{"message_id":"om_g","chat_type":"group","message_type":"text","content":"{\"text\":\"hi\"}"}}})";

TEST_F(FeishuBridgeTest, StartHonoursTheSwitchAndTheCredentials)
{
    FeishuConfig off = activeConfig();
    off.enabled = false;
    makeBridge(off).start();
    EXPECT_EQ(bridge->status(), FeishuConnectionStatus::disconnected());

    FeishuConfig noSecret = activeConfig();
    noSecret.appSecret.clear();
    makeBridge(noSecret).start();
    EXPECT_EQ(bridge->status(), FeishuConnectionStatus::error("未配置 App ID / Secret"));
    // Covers both bridges: neither the switched-off one nor the one without a secret contacted the
    // platform.
    EXPECT_TRUE(platform.requests().isEmpty());
}

TEST_F(FeishuBridgeTest, ConnectsPingsOnTheEndpointsIntervalAndAcknowledgesEvents)
{
    platform.setEndpoint(platform.webSocketUrl(), 10);
    makeBridge(activeConfig()).start();
    bridge->start(); // while still connecting: no second connection
    ASSERT_TRUE(waitUntil([&] { return bridge->status() == FeishuConnectionStatus::connected(); }));
    bridge->start(); // nor once connected
    EXPECT_EQ(bridge->pingIntervalSeconds(), 10);

    timers.advance(std::chrono::seconds(9));
    EXPECT_TRUE(platform.pings().isEmpty());
    // 9 + 11 = 20 seconds have now passed, which at an interval of 10 makes two pings, the first
    // at 10 seconds.
    timers.advance(std::chrono::seconds(11));
    ASSERT_TRUE(waitUntil([&] { return platform.pings().size() == 2; }));
    EXPECT_EQ(platform.pings().first().encode(), FeishuFrame::ping(12).encode());

    platform.send(FakeFeishuPlatform::event(5, FeishuBridgeTestGroupEvent));
    ASSERT_TRUE(waitUntil([&] { return platform.acks().size() == 1; }));
    // The expected acknowledgement is built from a frame with the same sequence number but an
    // empty payload, so the event's content is not echoed back.
    EXPECT_EQ(platform.acks().first(), FeishuFrame::acknowledgement(FakeFeishuPlatform::event(5, {})));
    // One socket and one endpoint request prove that both extra start() calls did nothing.
    EXPECT_EQ(platform.connectionCount(), 1);
    EXPECT_EQ(platform.requestsTo("/callback/ws/endpoint").size(), 1);
}

TEST_F(FeishuBridgeTest, PingIntervalOutsideOneToAnHourKeepsTheCurrentOne)
{
    // Each pass makes a new bridge, so the interval kept is the 30 seconds it begins with. 3601 is
    // just above the accepted hour.
    for (const int interval : {0, 3601, -5}) {
        platform.setEndpoint(platform.webSocketUrl(), interval);
        connectBridge();
        EXPECT_EQ(bridge->pingIntervalSeconds(), 30) << interval;
    }
}

TEST_F(FeishuBridgeTest, EndpointFailuresBackOffThenGiveUp)
{
    LogCapture log;
    platform.answer("/callback/ws/endpoint", 500, "{}");
    makeBridge().start();
    // The wait doubles from 3 seconds and is capped: the sixth would be 96 and becomes 60.
    const int delays[] = {3, 6, 12, 24, 48, 60};
    for (int attempt = 0; attempt < 6; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return timers.pendingCount() == 1; })) << attempt;
        EXPECT_EQ(bridge->status().kind, FeishuConnectionStatus::Kind::error);
        // Stopping one millisecond short shows that no request goes out early; the last
        // millisecond then releases the retry.
        timers.advance(std::chrono::seconds(delays[attempt]) - std::chrono::milliseconds(1));
        EXPECT_EQ(platform.requestsTo("/callback/ws/endpoint").size(), attempt + 1);
        timers.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(log.contains(QStringLiteral("（第%1次，上限6次）").arg(attempt + 1)));
    }
    // The first attempt and six retries make seven requests, after which no timer is left.
    ASSERT_TRUE(waitUntil([&] { return platform.requestsTo("/callback/ws/endpoint").size() == 7; }));
    ASSERT_TRUE(waitUntil([&] { return bridge->status().text == "连接失败，已停止重试。请重启 Zavelo。"; }));
    EXPECT_EQ(timers.pendingCount(), 0);
    EXPECT_TRUE(log.lines(QtCriticalMsg).contains("com.corvane.Zavelo.feishu: 连续 6 次重连失败，停止重连"));
}

// A server that refuses the upgrade must not reset the counter: the bridge gives up.
TEST_F(FeishuBridgeTest, RefusedUpgradeCountsAsAFailedAttempt)
{
    platform.setEndpoint(platform.refusingUrl(), 30);
    makeBridge().start();
    for (int attempt = 0; attempt < 6; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return timers.pendingCount() == 1; })) << attempt;
        // 60 seconds covers the longest wait, so each pass releases its retry whatever the current
        // delay is.
        timers.advance(std::chrono::seconds(60));
    }
    ASSERT_TRUE(waitUntil([&] { return bridge->status().text == "连接失败，已停止重试。请重启 Zavelo。"; }));
    // The endpoint request succeeded each time, yet "connected" must not be reported before the
    // WebSocket upgrade succeeds.
    EXPECT_FALSE(statuses.contains(FeishuConnectionStatus::connected()));
    EXPECT_EQ(platform.requestsTo("/refuse").size(), 7);
}

TEST_F(FeishuBridgeTest, StopClosesGoingAwayWithoutAReceiveError)
{
    LogCapture log;
    connectBridge();
    bridge->stop();
    EXPECT_EQ(bridge->status(), FeishuConnectionStatus::disconnected());
    // 1001 is the WebSocket close code for "going away".
    ASSERT_TRUE(waitUntil([&] { return platform.closeCodes() == QList<int>{1001}; }));
    EXPECT_FALSE(log.contains("收消息出错"));
    // Neither a ping nor a reconnect may remain scheduled after stop().
    EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(FeishuBridgeTest, ADroppedSocketReconnectsAfterThreeSeconds)
{
    connectBridge();
    platform.client()->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection);
    // The drop shows as "connecting", not as an error, while the reconnect timer is still waiting.
    ASSERT_TRUE(waitUntil([&] { return bridge->status() == FeishuConnectionStatus::connecting(); }));
    timers.advance(std::chrono::seconds(3));
    ASSERT_TRUE(waitUntil([&] { return platform.connectionCount() == 2 && bridge->status() == FeishuConnectionStatus::connected(); }));
}

TEST_F(FeishuBridgeTest, UpdateConfigRestartsOnAChangeAndOnlyThen)
{
    connectBridge();
    const qsizetype before = statuses.size();
    bridge->updateConfig(activeConfig());
    // An equal configuration leaves the connection alone, without even a passing status change.
    EXPECT_EQ(statuses.size(), before);

    bridge->updateConfig(activeConfig("ou_me"));
    // Both statuses are already recorded when updateConfig() returns, so the restart begins within
    // the call; only the connection itself has to be waited for.
    EXPECT_EQ(statuses.mid(before, 2), (QList{FeishuConnectionStatus::disconnected(), FeishuConnectionStatus::connecting()}));
    ASSERT_TRUE(waitUntil([&] { return bridge->status() == FeishuConnectionStatus::connected(); }));

    FeishuConfig off = activeConfig("ou_me");
    off.enabled = false;
    bridge->updateConfig(off);
    EXPECT_EQ(bridge->status(), FeishuConnectionStatus::disconnected());
    ASSERT_TRUE(waitUntil([&] { return platform.closeCodes().contains(1001); }));
}

TEST_F(FeishuBridgeTest, EventFramesInFragmentsAreJoinedOnceCardsAndControlFramesDropped)
{
    LogCapture log;
    connectBridge();
    const QByteArray whole = FeishuBridgeTestGroupEvent;
    const QList<QByteArray> parts{whole.left(20), whole.mid(20, 30), whole.mid(50)};
    // The pieces are sent out of order with sequence ids 42, 40 and 41, so they must be joined by
    // "seq", not by arrival. The piece with seq 1 comes last and completes the set.
    for (const int seq : {2, 0, 1}) {
        platform.send(FakeFeishuPlatform::event(
            40 + seq, parts[seq],
            {{"message_id", "m1"}, {"sum", "3"}, {"seq", QString::number(seq)}}));
    }
    ASSERT_TRUE(waitUntil([&] { return platform.acks().size() == 1; }));
    EXPECT_EQ(platform.acks().first().seqID, 41u); // the frame that completed the set
    EXPECT_TRUE(log.lines(QtInfoMsg).contains("com.corvane.Zavelo.feishu: 分片合包完成 msg_id=<private> sum=3"))
        << log.lines().join('\n').toStdString();

    // Neither the card nor the control frame may be acknowledged. The later frame 9 shows it: its
    // acknowledgement is the second one overall, so 7 and 8 produced none before it.
    FeishuFrame card = FakeFeishuPlatform::event(7, whole);
    card.headers = {{"type", "card"}};
    FeishuFrame control = FakeFeishuPlatform::event(8, whole);
    control.method = 0;
    platform.send(card);
    platform.send(control);
    // A text message carrying a frame counts like a binary one; a "sum" that is no number
    // means one piece. (A short payload keeps the frame's bytes valid UTF-8.)
    platform.client()->sendTextMessage(QString::fromUtf8(FakeFeishuPlatform::event(9, "{}", {{"sum", "x"}}).encode()));
    ASSERT_TRUE(waitUntil([&] { return platform.acks().size() == 2; }));
    EXPECT_EQ(platform.acks().last().seqID, 9u);

    // Bytes that are no frame are dropped, and that is an error.
    platform.client()->sendBinaryMessage(QByteArray::fromHex("57"));
    ASSERT_TRUE(waitUntil([&] { return log.contains("Frame 解码失败"); }));
    EXPECT_TRUE(log.lines(QtCriticalMsg).contains("com.corvane.Zavelo.feishu: Frame 解码失败，丢弃"));
}

TEST_F(FeishuBridgeTest, TokenIsRefetchedWithinFiveMinutesOfExpiryAndForgottenWithTheCredentials)
{
    // The bridge is never started here; fetching a token does not depend on a connection.
    makeBridge();
    auto token = bridge->ensureToken();
    ASSERT_TRUE(waitUntil([&] { return token.isFinished(); }));
    EXPECT_EQ(token.result(), "t-1");
    const auto fetches = [&] { return platform.requestsTo("tenant_access_token").size(); };

    // 301 seconds remain, just outside the five-minute margin, so the cached token is returned in
    // a future that is already finished.
    now = now.addSecs(7200 - 301);
    token = bridge->ensureToken();
    EXPECT_TRUE(token.isFinished());
    EXPECT_EQ(fetches(), 1);

    now = now.addSecs(2); // 299 s before expiry
    token = bridge->ensureToken();
    ASSERT_TRUE(waitUntil([&] { return token.isFinished(); }));
    EXPECT_EQ(fetches(), 2);

    // Only the switch changes here, and the token belongs to the app id and secret, so it is kept.
    // The new secret below discards it and causes the third fetch.
    FeishuConfig other = activeConfig();
    other.enabled = false;
    bridge->updateConfig(other);
    EXPECT_TRUE(bridge->ensureToken().isFinished()); // same credentials: cached
    other.appSecret = "rotated";
    bridge->updateConfig(other);
    token = bridge->ensureToken();
    ASSERT_TRUE(waitUntil([&] { return token.isFinished(); }));
    EXPECT_EQ(fetches(), 3);
}

// Feeds the assembler directly to check its limits. add() returns the joined payload only when the
// last missing piece arrives and nothing otherwise, whether the piece was stored or refused.
TEST(FeishuFragmentAssemblerTest, BoundsSlotsSetsBytesAndAge)
{
    LogCapture log;
    ManualScheduler timers;
    FeishuFragmentAssembler assembler(timers.scheduler());
    struct Case {
        qint64 sum, seq;
    };
    // 65 pieces are too many, and 1 << 40 would become 0 if it were narrowed to 32 bits before the
    // check. Valid positions run from 0 to sum - 1, so seq 3 of 3 and -1 are refused.
    for (const Case bad : {Case{65, 0}, Case{1LL << 40, 1}, Case{3, 3}, Case{3, -1}})
        EXPECT_FALSE(assembler.add("bad", bad.sum, bad.seq, "x")) << bad.sum << " " << bad.seq;
    EXPECT_EQ(assembler.pendingSets(), 0);
    EXPECT_TRUE(log.lines(QtCriticalMsg).contains("com.corvane.Zavelo.feishu: 分片超出范围，丢弃 sum=3 seq=3"))
        << log.lines().join('\n').toStdString();

    EXPECT_FALSE(assembler.add("a", 2, 0, "A"));
    EXPECT_FALSE(assembler.add("a", 9, 5, "?")); // the first fragment fixed two slots
    EXPECT_EQ(*assembler.add("a", 2, 1, "B"), "AB");

    // Seventeen unfinished sets exceed the limit by one, which pushes out set "0". Its second half
    // then finds no first half and completes nothing.
    for (int set = 0; set < 17; ++set)
        assembler.add(QString::number(set), 2, 0, "x");
    EXPECT_EQ(assembler.pendingSets(), 16);
    EXPECT_FALSE(assembler.add("0", 2, 1, "y")) << "the oldest set went first";

    // A fragment that fills the whole byte allowance pushes out all the older sets and remains as
    // the only one.
    assembler.add("big", 2, 0, QByteArray(FeishuFragmentAssembler::maxBytes, 'z'));
    EXPECT_EQ(assembler.pendingSets(), 1);

    timers.advance(FeishuFragmentAssembler::expiry);
    EXPECT_EQ(assembler.pendingSets(), 0);
    // The first half has expired, so the late second half is not joined with it.
    EXPECT_FALSE(assembler.add("big", 2, 1, "y"));
}

} // namespace
