/*
 * Sets up a FeishuBridge whose surroundings a test controls: a fake platform as its server, a
 * manual scheduler for its timers, a settable clock, scripted random draws and a temporary data
 * folder. Tests set the members first, then call makeBridge() or connectBridge(), and read back
 * the recorded statuses, memos and log entries. Network traffic is real and needs waiting for,
 * whereas timers move only when a test advances them.
 */
#pragma once

#include "Core/Feishu/FeishuBridge.h"
#include "Core/Feishu/FeishuLogStore.h"
#include "support/FakeFeishuPlatform.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"
#include "Voice/VoiceTranscriber.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

// A bridge on the test's thread, its timers on a manual clock, talking to a fake platform.
class FeishuBridgeFixture : public ::testing::Test {
protected:
    static FeishuConfig activeConfig(const QString &allowed = QString())
    {
        return FeishuConfig{QStringLiteral("cli_a"), QStringLiteral("secret"), true, allowed};
    }

    FeishuBridge &makeBridge(FeishuConfig config = activeConfig())
    {
        FeishuBridge::Environment environment;
        environment.apiRoot = QUrl(platform.apiRoot());
        environment.scheduler = timers.scheduler();
        // Reads the member at each call, so a test moves the clock by assigning now; advancing
        // timers does not change it.
        environment.now = [this] { return now; };
        // Draws are used up in order and reduced to the bound, so a draw of 7 with bound 5 gives
        // 2. An empty list gives 0.
        environment.random = [this](quint32 bound) { return draws.isEmpty() ? 0 : draws.takeFirst() % bound; };
        environment.memoWritten = [this](const Memo &memo, const QDate &) {
            if (memoWrittenFails)
                throw std::runtime_error("the index refresh failed");
            written.append(memo);
        };
        // These two functions are copied here, so a test has to set them before it makes the
        // bridge.
        environment.convertToM4A = convertToM4A;
        environment.makeTranscriber = makeTranscriber;
        bridge = std::make_unique<FeishuBridge>(config, DiskPaths(root.path()), environment);
        bridge->setStatusObserver([this](const FeishuConnectionStatus &status) { statuses.append(status); });
        return *bridge;
    }

    // Starts the bridge and waits until the platform holds its socket.
    void connectBridge(FeishuConfig config = activeConfig())
    {
        makeBridge(config).start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bridge->status() == FeishuConnectionStatus::connected(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform.client() != nullptr; }, 10000));
    }

    static bool waitUntil(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 10000); }

    QList<FeishuLogEntry> logEntries() { return FeishuLogStore::shared(DiskPaths(root.path())).load(); }
    QStringList logTexts()
    {
        QStringList texts;
        for (const FeishuLogEntry &entry : logEntries())
            texts.append(entry.text);
        return texts;
    }

    // The bridge is declared last and so destroyed first, while the platform, timers and lists its
    // callbacks refer to still exist.
    TempRoot root;
    FakeFeishuPlatform platform;
    ManualScheduler timers;
    QDateTime now = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
    QList<quint32> draws;
    QList<Memo> written;
    // Makes the application's memo-written callback throw, as any step of a message might.
    bool memoWrittenFails = false;
    QList<FeishuConnectionStatus> statuses;
    std::function<std::optional<QByteArray>(const QByteArray &)> convertToM4A;
    std::function<std::unique_ptr<VoiceTranscriber>()> makeTranscriber;
    std::unique_ptr<FeishuBridge> bridge;
};
