/*
 * Checks which prompts and texts AIWritingAssistant and AIBeautifier put into a chat request, and
 * that the reply comes back unchanged. Both are built from a config and a scheduler like
 * AIService, so the fixture's server and clock are used the same way. The body of the latest
 * request is read through sentBody after each outcome.
 */
#include "AI/AIBeautifier.h"
#include "AI/AIWritingAssistant.h"
#include "AI/WritingPrompts.h"
#include "AIServiceFixture.h"

namespace {

class AIWritingAssistantTest : public AIServiceFixture {};

TEST_F(AIWritingAssistantTest, EachOperationSendsItsPromptAndTheTextAsTyped)
{
    using Operation = QFuture<QString> (AIWritingAssistant::*)(const QString &) const;
    // Holds a pointer to a const member function, so one loop can run all the operations on the
    // same assistant.
    struct Case {
        Operation operation;
        QString prompt;
    };
    const Case cases[] = {
        {&AIWritingAssistant::organize, WritingPrompts::organize()},
        {&AIWritingAssistant::polish, WritingPrompts::polish()},
        {&AIWritingAssistant::expand, WritingPrompts::expand()},
        {&AIWritingAssistant::summarize, WritingPrompts::summarize()},
        {&AIWritingAssistant::translate, WritingPrompts::translate()},
        {&AIWritingAssistant::greeting, WritingPrompts::greeting()},
    };
    server.answer(200, chatAnswer("\n answer \n"));
    const AIWritingAssistant assistant(configFor(AIConfig::Provider::deepseek), clock.scheduler());
    for (const Case &c : cases) {
        // Text and reply both carry outer whitespace, so trimming in either direction would fail
        // here or in the message check below.
        EXPECT_EQ(outcome((assistant.*c.operation)(QStringLiteral("  text\n"))), "\n answer \n");
        const QJsonObject body = sentBody();
        EXPECT_EQ(body["max_tokens"].toInt(), 2048);
        EXPECT_EQ(body["messages"][0]["content"].toString(), c.prompt);
        EXPECT_EQ(body["messages"][1]["content"].toString(), "  text\n");
    }
    // One request per operation: a repeated or additional call would raise the count above six.
    EXPECT_EQ(server.requests().size(), 6);
}

TEST_F(AIWritingAssistantTest, WithoutKeyEveryOperationFailsAndNothingIsSent)
{
    AIConfig config = configFor(AIConfig::Provider::openai);
    config.apiKey.clear();
    const AIWritingAssistant assistant(config, clock.scheduler());
    EXPECT_EQ(outcome(assistant.polish("x")), "!AI 未配置，请在设置中填写 API Key");
    EXPECT_EQ(outcome(AIBeautifier(config, clock.scheduler()).refine("a", "b", "c")),
              "!AI 未配置，请在设置中填写 API Key");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AIWritingAssistantTest, RewriteSendsOriginalCurrentAndInstruction)
{
    struct Case {
        QString current;
        QString message;
    };
    // Only an empty current text is replaced by the original, as in the second row, where 旧文 fills
    // both sections. Two spaces are not empty and stay as they are.
    const Case cases[] = {
        {"新版", "【原始笔记】\n旧文\n\n【当前内容】\n新版\n\n【用户要求】\n加标题\n\n请根据用户要求修改当前内容，只返回修改后的 Markdown。"},
        {"", "【原始笔记】\n旧文\n\n【当前内容】\n旧文\n\n【用户要求】\n加标题\n\n请根据用户要求修改当前内容，只返回修改后的 Markdown。"},
        {"  ", "【原始笔记】\n旧文\n\n【当前内容】\n  \n\n【用户要求】\n加标题\n\n请根据用户要求修改当前内容，只返回修改后的 Markdown。"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AIBeautifier::refineMessage("旧文", c.current, "加标题"), c.message);

    server.answer(200, R"({"content":[{"type":"text","text":"# 新"}]})");
    // The current text is empty, so the message sent must be the one of the second row, cases[1].
    EXPECT_EQ(outcome(AIBeautifier(configFor(AIConfig::Provider::claude), clock.scheduler()).refine("旧文", "", "加标题")),
              "# 新");
    // The Claude protocol keeps the system prompt in its own field, so the user message is at
    // index 0 here and not at 1 as in the operations test.
    EXPECT_EQ(sentBody()["system"].toString(), WritingPrompts::rewrite());
    EXPECT_EQ(sentBody()["max_tokens"].toInt(), 2048);
    EXPECT_EQ(sentBody()["messages"][0]["content"].toString(), cases[1].message);
}

} // namespace
