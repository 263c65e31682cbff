/*
 * Follows a rewrite chat through BeautifyChatModel with a scripted loopback service. sendMessage()
 * records the user's line and marks the turn as running at once; the answer arrives later through
 * the event loop, so tests check the running state first and call turnEnds() before reading the
 * result. The fixture records what is applied, copied or cancelled, and its manual clock drives
 * the copy confirmation.
 */
#include "AI/AIBeautifier.h"
#include "AI/Views/BeautifyChatFixture.h"

namespace {

using BeautifyChatModelTest = BeautifyChatFixture;
using BeautifyChatLine = BeautifyChatMessage;

TEST_F(BeautifyChatModelTest, BlankInstructionsStartNoTurn)
{
    auto model = makeModel(configFor(AIConfig::Provider::openai));
    // U+3000 is the full-width space of Chinese input; it counts as blank like the ASCII ones.
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t\u3000 ")}) {
        model->setInputText(blank);
        EXPECT_FALSE(model->canSend()) << blank.toStdString();
        // Both ways in are tried: the text waiting in the field and a text passed directly, as
        // presets do.
        model->sendMessage();
        model->sendMessage(blank);
    }
    EXPECT_TRUE(model->chatMessages().isEmpty());
    EXPECT_FALSE(model->isProcessing());
    EXPECT_TRUE(server.requests().isEmpty());
}

// Each turn sends the original, the latest result and the instruction only; the answer is
// kept as sent.
TEST_F(BeautifyChatModelTest, TurnsRefineTheLatestResultWithTheTrimmedInstruction)
{
    server.script({{200, chatAnswer(QStringLiteral(" # 公园\n\n- 很多花\n")), {}, false},
                   {200, chatAnswer(QStringLiteral("## 短")), {}, false}});
    auto model = makeModel(configFor(AIConfig::Provider::openai));

    model->setInputText(QStringLiteral("  整理一下 \n"));
    ASSERT_TRUE(model->canSend());
    model->sendMessage();
    // Checked before the event loop runs again: the trimmed line, the emptied field and the
    // running state are all in place when sendMessage() returns.
    EXPECT_EQ(model->chatMessages(), (QList<BeautifyChatLine>{{BeautifyChatLine::user, QStringLiteral("整理一下")}}));
    EXPECT_EQ(model->inputText(), QString());
    EXPECT_TRUE(model->isProcessing());
    EXPECT_FALSE(model->canApply());
    ASSERT_TRUE(turnEnds(*model));
    // Only the instruction is trimmed. The answer keeps its leading blank and its final line
    // break.
    EXPECT_EQ(model->beautified(), QStringLiteral(" # 公园\n\n- 很多花\n"));
    EXPECT_TRUE(model->canApply());

    // Index 11 is the twelfth preset. Its instruction is written out below, so a reordered list
    // fails here.
    model->sendMessage(BeautifyPreset::builtIn()[11].instruction);
    ASSERT_TRUE(turnEnds(*model));
    EXPECT_EQ(model->beautified(), QStringLiteral("## 短"));
    // The chat shows a fixed reply for a successful turn; the rewritten text itself is found in
    // beautified().
    EXPECT_EQ(model->chatMessages(),
              (QList<BeautifyChatLine>{{BeautifyChatLine::user, QStringLiteral("整理一下")},
                              {BeautifyChatLine::ai, QStringLiteral("已调整")},
                              {BeautifyChatLine::user, QStringLiteral("压缩变短：删掉啰嗦表达，保留重点。")},
                              {BeautifyChatLine::ai, QStringLiteral("已调整")}}));

    ASSERT_EQ(server.requests().size(), 2);
    // Without an earlier result, the original also takes the place of the latest version.
    EXPECT_EQ(sentMessage(0), AIBeautifier::refineMessage(original, original, QStringLiteral("整理一下")));
    // The second turn builds on the first answer exactly as it came, blanks included.
    EXPECT_EQ(sentMessage(1), AIBeautifier::refineMessage(original, QStringLiteral(" # 公园\n\n- 很多花\n"),
                                                          QStringLiteral("压缩变短：删掉啰嗦表达，保留重点。")));
}

TEST_F(BeautifyChatModelTest, FailuresAreRepliesThatLeaveTheResultAlone)
{
    struct Case {
        const char *name;
        // Runs a good turn first, so that there is a result the failure could damage.
        bool succeedFirst;
        bool withKey;
        QString reply;
        QString result;
    };
    // The 429 answer has an empty body, so the expected reply ends right after the colon and
    // blank.
    const Case cases[] = {
        {"after a success", true, true, QStringLiteral("失败：API 错误: HTTP 429: "), QStringLiteral("好")},
        {"first turn", false, true, QStringLiteral("失败：API 错误: HTTP 429: "), QString()},
        {"no key", false, false, QStringLiteral("失败：AI 未配置，请在设置中填写 API Key"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AIConfig config = configFor(AIConfig::Provider::openai);
        if (!c.withKey)
            config.apiKey.clear();
        auto model = makeModel(config);
        if (c.succeedFirst) {
            server.answer(200, chatAnswer(QStringLiteral("好")));
            model->sendMessage(QStringLiteral("润色"));
            ASSERT_TRUE(turnEnds(*model));
        }
        // Set only after the good turn has ended, because that turn needs the 200 answer.
        server.answer(429, QByteArray());
        // The server is shared by all three cases, so only the difference in its count belongs to
        // this one.
        const qsizetype sentBefore = server.requests().size();
        model->sendMessage(QStringLiteral("再改"));
        ASSERT_TRUE(turnEnds(*model));
        EXPECT_EQ(model->chatMessages().last(), (BeautifyChatLine{BeautifyChatLine::ai, c.reply}));
        EXPECT_EQ(model->beautified(), c.result);
        // A result from before the failure can still be applied; with no result there is nothing
        // to apply.
        EXPECT_EQ(model->canApply(), !c.result.isEmpty());
        // Without a key the turn still ends with a reply in the chat, but no request leaves.
        EXPECT_EQ(server.requests().size() - sentBefore, c.withKey ? 1 : 0);
    }
}

TEST_F(BeautifyChatModelTest, NoSecondTurnWhileOneRuns)
{
    // The last field, false in the other scripts, is true here because the turn has to be still
    // running at the checks below.
    server.script({{200, QByteArray(), {}, true}});
    auto model = makeModel(configFor(AIConfig::Provider::openai));
    model->sendMessage(BeautifyPreset::builtIn()[0].instruction);
    // With the first request received, the count of 1 at the end can only mean that request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    model->setInputText(QStringLiteral("加粗"));
    model->sendMessage(BeautifyPreset::builtIn()[1].instruction);
    model->sendMessage();
    EXPECT_EQ(model->chatMessages().size(), 1);
    // A refused send must not clear the field, or the user would lose the instruction.
    EXPECT_EQ(model->inputText(), QStringLiteral("加粗"));
    EXPECT_EQ(server.requests().size(), 1);
}

// The sheet closes while the service is still answering: the answer reaches nothing.
TEST_F(BeautifyChatModelTest, AnAnswerAfterTheModelIsGoneChangesNothing)
{
    server.answer(200, chatAnswer(QStringLiteral("迟到的结果")));
    auto model = makeModel(configFor(AIConfig::Provider::openai));
    model->sendMessage(QStringLiteral("润色"));
    // The model goes while its request is under way. The callbacks write to the fixture, which is
    // still there to show a late call.
    model.reset();
    // A later chat on the same server finishing means the first exchange had its chance.
    auto later = makeModel(configFor(AIConfig::Provider::openai));
    later->sendMessage(QStringLiteral("再来"));
    ASSERT_TRUE(turnEnds(*later));
    EXPECT_EQ(later->beautified(), QStringLiteral("迟到的结果"));
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(cancels, 0);
}

TEST_F(BeautifyChatModelTest, PresetsShowTheFirstThreeUntilExpanded)
{
    auto model = makeModel(configFor(AIConfig::Provider::openai));
    // Reads the model again on each call, so the same lambda serves before and after toggling.
    const auto numbers = [&] {
        QList<int> list;
        for (const BeautifyPreset &preset : model->visiblePresets())
            list.append(preset.number);
        return list;
    };
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3}));
    model->toggleShowAllPresets();
    EXPECT_TRUE(model->showAllPresets());
    EXPECT_EQ(numbers().size(), 13);
    EXPECT_EQ(numbers().last(), 13);
    const BeautifyPreset last = model->visiblePresets().last();
    // The id joins the number and the title with a hyphen, so a change to either one changes it.
    EXPECT_EQ(last.id(), QStringLiteral("13-保持原意重新排版"));
    EXPECT_EQ(last.instruction, QStringLiteral("保持原意重新排版：只做 Markdown 排版，不改内容。"));
    model->toggleShowAllPresets();
    EXPECT_EQ(numbers().size(), 3);
}

TEST_F(BeautifyChatModelTest, ApplyHandsOverTheLatestResultAndCancelNeverApplies)
{
    server.answer(200, chatAnswer(QStringLiteral("**结果**\n")));
    auto model = makeModel(configFor(AIConfig::Provider::openai));
    model->apply();
    EXPECT_TRUE(applied.isEmpty()) << "nothing to apply yet";
    model->sendMessage(QStringLiteral("加粗"));
    model->apply();
    EXPECT_TRUE(applied.isEmpty()) << "not while a turn runs";
    ASSERT_TRUE(turnEnds(*model));
    // cancel() only reports to its callback here; the model and its result stay usable, so apply()
    // still works afterwards.
    model->cancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(applied.isEmpty());
    model->apply();
    EXPECT_EQ(applied, QStringList{QStringLiteral("**结果**\n")});
}

TEST_F(BeautifyChatModelTest, CopyConfirmationLastsOneAndAHalfSecondsPerPress)
{
    server.answer(200, chatAnswer(QStringLiteral("结果")));
    auto model = makeModel(configFor(AIConfig::Provider::openai));
    model->copyResult();
    EXPECT_TRUE(copies.isEmpty()) << "no result to copy";
    model->sendMessage(QStringLiteral("润色"));
    ASSERT_TRUE(turnEnds(*model));

    model->copyResult();
    EXPECT_EQ(copies, QStringList{QStringLiteral("结果")});
    EXPECT_TRUE(model->copied());
    // The first press at 0 ms resets at 1500 and the second at 1000 ms resets at 2500. At 1499 the
    // mark still shows; at 1500 the first reset clears it, although the second press is only 500
    // ms old.
    clock.advance(std::chrono::milliseconds(1000));
    model->copyResult();
    clock.advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(model->copied());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(model->copied()) << "the first press's reset";
    // This press at 1500 ms would last until 3000, but the second press's reset is due at 2500, so
    // the mark is gone after 1000 ms.
    model->copyResult();
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(model->copied()) << "the second press's reset";
    // Pressing again while the confirmation shows still copies.
    EXPECT_EQ(copies.size(), 3);
}

} // namespace
