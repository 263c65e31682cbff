/*
 * Gives AI service tests a local HTTP server, a hand-driven clock and a configuration that points
 * at that server. A test builds the server's reply with chatAnswer(), waits for the service
 * through outcome(), and checks the request that arrived with sentBody().
 */
#pragma once

#include "AI/Records/AIConfig.h"
#include "Core/Extensions/ZaveloError.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

// A chat configuration aimed at a loopback server, and helpers to wait for an answer.
class AIServiceFixture : public ::testing::Test {
protected:
    AIConfig configFor(AIConfig::Provider provider, const QString &basePath = QString())
    {
        AIConfig config;
        config.provider = provider;
        config.model = QStringLiteral("m-1");
        config.apiKey = QStringLiteral("sk-test");
        config.baseURL = server.url(basePath);
        return config;
    }

    static bool settles(const QFuture<QString> &future)
    {
        // qWaitFor() keeps the event loop turning while it waits, so queued network events are
        // still handled. It gives up after 10 seconds and returns false.
        return QTest::qWaitFor([&] { return future.isFinished(); }, 10000);
    }

    // The answer, or the failure's text prefixed by "!".
    static QString outcome(QFuture<QString> future)
    {
        EXPECT_TRUE(settles(future));
        try {
            // result() rethrows the exception stored in a failed future, so success and failure
            // can both be compared as plain strings.
            return future.result();
        } catch (const std::exception &) {
            return QStringLiteral("!") + ZaveloError::describe(std::current_exception());
        }
    }

    // A negative index means the latest request: after three requests, -1 reads index 2. A body
    // that is not a JSON object comes back as an empty object.
    QJsonObject sentBody(qsizetype index = -1) const
    {
        const auto &requests = server.requests();
        return QJsonDocument::fromJson(requests.value(index < 0 ? requests.size() - 1 : index).body).object();
    }

    // For the text hi this is {"choices": [{"message": {"content": "hi"}}]}.
    static QByteArray chatAnswer(const QString &text)
    {
        return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", text}}}}}}})
            .toJson();
    }

    // GoogleTest builds a new fixture for each test, so neither the clock nor the recorded
    // requests carry over.
    ManualScheduler clock;
    LoopbackHttpServer server;
};
