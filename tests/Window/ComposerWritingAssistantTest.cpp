/*
 * Runs the registered writing assistant against a loopback HTTP server with a canned answer,
 * checking both the request that goes out and the text that comes back.
 */
#include "Editor/DayFeed/ComposerAIAction.h"
#include "Editor/DayFeed/ComposerSeams.h"
#include "Window/ComposerWritingAssistant.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The composer's registered assistant talks to the configured service: its greeting sends
// the composer's line about today and hands the answer back untrimmed.
TEST(ComposerWritingAssistantTest, RegisteredAssistantGreetsThroughTheConfiguredService)
{
    LoopbackHttpServer server;
    // In the raw string the \n is a JSON escape that becomes a real newline when parsed; that
    // newline and the leading space must both survive into the result.
    server.answer(200, R"({"choices":[{"message":{"content":" 早安！\n"}}]})");
    AIConfig config;
    config.provider = AIConfig::Provider::custom;
    config.model = QStringLiteral("local");
    config.apiKey = QStringLiteral("k");
    config.baseURL = server.url();

    ComposerWritingAssistant::install();
    // The factory is read from the registry after install(), the way the composer gets it.
    const auto factory = ComposerSeams::registered().writingAssistant;
    ASSERT_TRUE(factory);
    const auto assistant = factory(config);
    const QString line = ComposerAIActions::greetingDateLine(QDate(2026, 12, 12), QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(line, QStringLiteral("今天是2026年12月12日 星期六，今年第50周。"));
    auto answer = assistant->greeting(line);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 10000));
    EXPECT_EQ(answer.result(), QStringLiteral(" 早安！\n"));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(server.requests()[0].path, "/v1/chat/completions");
    // The greeting line is the second message of the request, at index 1, not the first.
    EXPECT_EQ(body["messages"][1]["content"].toString(), line);
}

} // namespace
