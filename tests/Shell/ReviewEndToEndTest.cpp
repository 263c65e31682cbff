/*
 * Sends one monthly review through a real application and follows it to disk. A memo is stored for
 * March, the chat provider is pointed at a local HTTP server with a canned answer, and the run is
 * awaited through its completion notification. The request the server received is checked while
 * the application lives; the memo file is read only after the inner block has destroyed it.
 */
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Shell/ZaveloApp.h"
#include "support/LoopbackHttpServer.h"
#include "support/PrivateUserDefaults.h"
#include "support/TempRoot.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

// The whole way from the launcher's request to the file: a real application on a test
// root, its custom chat provider at a loopback server.
TEST(ReviewEndToEnd, AMonthlyReviewLeavesTodaysReviewMemoFile)
{
    usePrivateUserDefaults();
    TempRoot temporary;
    LoopbackHttpServer server;
    server.answer(200, R"({"choices":[{"message":{"role":"assistant","content":"三月过得充实。"}}]})");
    {
        ZaveloApp app(DiskPaths(temporary.filePath(QStringLiteral("Zavelo-UIFixture-review"))), true);
        app.dayStore().createMemo(QDate(2025, 3, 1), {QStringLiteral("春天来了"), {QStringLiteral("季节")}});
        AppConfiguration configuration = app.configuration();
        configuration.aiConfig.provider = AIConfig::Provider::custom;
        configuration.aiConfig.baseURL = server.url();
        configuration.aiConfig.model = QStringLiteral("review-model");
        configuration.aiConfig.apiKey = QStringLiteral("sk-loopback");
        app.setConfiguration(configuration);

        QObject observer;
        QList<ReviewRun> completed;
        // Registered before the run starts, so a completion cannot slip by unseen however quickly
        // it comes.
        NotificationCenter::shared().observe(NotificationNames::monthlySummaryCompleted, &observer,
                                             [&](const Notification &n) {
                                                 completed.append(n.userInfo.value(ReviewActions::runKey).toULongLong());
                                             });
        const ReviewRun run = app.generateSummary(ReviewStyle::diary, 2025, 3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !completed.isEmpty(); }));
        EXPECT_EQ(completed, QList<ReviewRun>{run});
        EXPECT_EQ(app.viewModel().lastError(), std::nullopt);

        // This has to stop the test on a mismatch, because first() below needs a list that is not
        // empty.
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests().first().path, QByteArray("/v1/chat/completions"));
        const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
        EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("review-model"));
        EXPECT_EQ(body.value(QStringLiteral("max_tokens")).toInt(), 8192);
        // Drained while the application still exists, since the end of this block destroys it.
        Background::waitForDone();
    }

    // The review covers March 2025 but is filed under the day it is made. It is the first memo of
    // that day, hence 001.md.
    const QString todayFile = QStringLiteral("Zavelo-UIFixture-review/") +
                              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("/001.md");
    ASSERT_TRUE(temporary.exists(todayFile)) << temporary.files().join(' ').toStdString();
    const QString file = QString::fromUtf8(temporary.read(todayFile));
    EXPECT_TRUE(file.contains(QStringLiteral("# 2025年3月总结·日记版\n\n三月过得充实。"))) << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("个人专栏/月度总结/2025-03"))) << file.toStdString();
    usePrivateUserDefaults();
}
