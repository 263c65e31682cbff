/*
 * Runs the bridge on its own thread against a fake platform: start it, wait for a connected
 * status, switch it off by configuration, then wait until the platform has seen the close. The
 * observer and the test body share one list of statuses, and every access takes the mutex because
 * the two run on different threads.
 */
#include "Core/Feishu/FeishuBridgeThread.h"
#include "support/FakeFeishuPlatform.h"
#include "support/TempRoot.h"

#include <QMutex>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The real thread: blocking stop and reconfiguration, statuses reported from the bridge's
// thread, and a clean join at the end.
TEST(FeishuBridgeThreadTest, ConnectsOnItsThreadAndStopsWhenTheSwitchGoesOff)
{
    TempRoot root;
    FakeFeishuPlatform platform;
    FeishuBridge::Environment environment;
    environment.apiRoot = QUrl(platform.apiRoot());
    const FeishuConfig on{QStringLiteral("cli_a"), QStringLiteral("secret"), true, QString()};
    FeishuBridgeThread bridge(on, DiskPaths(root.path()), environment);
    QMutex mutex;
    QList<FeishuConnectionStatus> statuses;
    bridge.setStatusObserver([&](const FeishuConnectionStatus &status) {
        QMutexLocker lock(&mutex);
        statuses.append(status);
    });
    QFuture<void> started = bridge.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.isFinished(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QMutexLocker lock(&mutex);
            return statuses.contains(FeishuConnectionStatus::connected());
        },
        10000));

    FeishuConfig off = on;
    off.enabled = false;
    bridge.updateConfig(off);
    {
        // No wait here: updateConfig() blocks, so the disconnected status must already be the last
        // one when it returns.
        QMutexLocker lock(&mutex);
        EXPECT_EQ(statuses.last(), FeishuConnectionStatus::disconnected());
    }
    // The platform notices the close in its own time, so this is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.closeCodes().contains(1001); }, 10000));
}

} // namespace
