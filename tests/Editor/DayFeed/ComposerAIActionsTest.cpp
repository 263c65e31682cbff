/*
 * Drives the composer's AI actions through a fake assistant that holds a request until the test
 * answers or fails it. A typical test sets the text, starts an action, hands over the answer and
 * lets the composer settle, then reads the text, the kept original, the status and the processing
 * flag. Since the answer comes when the test says so, edits, cancels and submits can be put in
 * between. The last tests cover when the AI button is available and how the greeting's week number
 * is counted.
 */
#include "ComposerFixture.h"

#include <QSignalSpy>

namespace {

class ComposerAIActionsTest : public ComposerTest {
protected:
    // Runs the action and lets its answer arrive.
    void run(ComposerAIAction action, const QString &answer)
    {
        composer->performAI(action);
        // Checked between the request and the answer, the only moment the flag can be seen set. It
        // also proves that the action was taken up and there is a request to answer.
        ASSERT_TRUE(composer->isAIProcessing());
        assistant.answer(answer);
        settleComposer();
    }
};

TEST_F(ComposerAIActionsTest, EachActionPutsItsAnswerBackAndSaysSo)
{
    // A row without kept text stands for an action that sets nothing aside. Organize, polish and
    // expand replace the text and keep the old one; summarize and translate add below it, so
    // nothing is lost; the greeting replaces the text and keeps nothing. Answers are trimmed
    // first: " S \n" is added as "S".
    struct Case {
        ComposerAIAction action;
        QString operation;
        QString answer;
        QString text;
        std::optional<QString> kept;
        QString status;
    };
    const QString typed = QStringLiteral("abc");
    const std::vector<Case> cases{
        {ComposerAIAction::organize, "organize", QStringLiteral(" 笔记\n"), QStringLiteral("笔记"), typed,
         QStringLiteral("已整理成笔记")},
        {ComposerAIAction::polish, "polish", QStringLiteral("润"), QStringLiteral("润"), typed,
         QStringLiteral("已润色")},
        {ComposerAIAction::expand, "expand", QStringLiteral("长"), QStringLiteral("长"), typed,
         QStringLiteral("已扩写")},
        {ComposerAIAction::summarize, "summarize", QStringLiteral(" S \n"), QStringLiteral("abc\n\n---\n## 摘要\nS"),
         std::nullopt, QStringLiteral("已追加摘要")},
        {ComposerAIAction::translate, "translate", QStringLiteral("T"), QStringLiteral("abc\n\n---\n## 翻译\nT"),
         std::nullopt, QStringLiteral("已追加翻译")},
        {ComposerAIAction::greeting, "greeting", QStringLiteral("早安"), QStringLiteral("早安"), std::nullopt,
         QStringLiteral("已生成问候")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation.toStdString());
        // Clears what the previous round kept. Without it the "abc" kept by expand would still be
        // there when summarize expects none.
        composer->removeOriginalText();
        composer->setInputText(typed);
        run(c.action, c.answer);
        EXPECT_EQ(assistant.requests.back().operation, c.operation);
        EXPECT_EQ(composer->inputText(), c.text);
        EXPECT_EQ(composer->originalTextBeforeAI(), c.kept);
        EXPECT_EQ(composer->aiStatusMessage(), c.status);
        EXPECT_FALSE(composer->isAIProcessing());
    }
}

TEST_F(ComposerAIActionsTest, ARewriteSendsAndKeepsTheTextUntrimmedAndASecondKeepsTheFirstAnswer)
{
    composer->adoptAttachment({QStringLiteral("one.png"), QStringLiteral("one.png")});
    composer->setInputText(QStringLiteral("a \n"));
    run(ComposerAIAction::polish, QStringLiteral("first"));
    // The trailing space and line feed go to the assistant and into the kept text unchanged, so
    // going back restores exactly what was typed.
    EXPECT_EQ(assistant.requests.back().text, QStringLiteral("a \n"));
    EXPECT_EQ(composer->originalTextBeforeAI(), QStringLiteral("a \n"));

    // The attachments are swapped between the two rewrites, so the snapshot shows which of them it
    // was taken at.
    composer->removePendingAttachment(QStringLiteral("one.png"));
    composer->adoptAttachment({QStringLiteral("two.png"), QStringLiteral("two.png")});
    run(ComposerAIAction::expand, QStringLiteral("second"));
    // Only one step is kept: the second rewrite stores the text it replaces, "first", and the
    // typed "a \n" is gone.
    EXPECT_EQ(composer->originalTextBeforeAI(), QStringLiteral("first"));
    ASSERT_TRUE(composer->attachmentsSnapshotBeforeAI());
    EXPECT_EQ(composer->attachmentsSnapshotBeforeAI()->attachments, QStringList{QStringLiteral("two.png")});
}

TEST_F(ComposerAIActionsTest, ABlankAnswerOrAFailureLeavesTheComposerAsItWas)
{
    composer->setInputText(QStringLiteral("原文"));
    // The answer is empty once trimmed and counts as no answer: the text stays, nothing is kept
    // and no status is shown.
    run(ComposerAIAction::polish, QStringLiteral(" \n "));
    EXPECT_EQ(composer->inputText(), QStringLiteral("原文"));
    EXPECT_FALSE(composer->originalTextBeforeAI());
    EXPECT_FALSE(composer->aiStatusMessage());

    // Not started through run(), because that helper always delivers an answer and this request
    // has to fail.
    composer->performAI(ComposerAIAction::organize);
    assistant.fail(QStringLiteral("AI 未配置，请在设置中填写 API Key"));
    settleComposer();
    EXPECT_EQ(composer->aiError(), QStringLiteral("AI 未配置，请在设置中填写 API Key"));
    EXPECT_EQ(composer->inputText(), QStringLiteral("原文"));
    EXPECT_FALSE(composer->isAIProcessing());
}

TEST_F(ComposerAIActionsTest, ABlankComposerOnlyGreets)
{
    // Spaces and line feeds alone count as blank, so polish returns before any request is made.
    composer->setInputText(QStringLiteral(" \n "));
    composer->performAI(ComposerAIAction::polish);
    EXPECT_TRUE(assistant.requests.empty());
    EXPECT_FALSE(composer->isAIProcessing());

    QSignalSpy popover(composer.get(), &ComposerModel::aiPopoverRequested);
    EXPECT_EQ(composer->aiButtonHelp(), QStringLiteral("每日问候"));
    // With nothing to rewrite, the button skips the popover of actions and asks for the greeting
    // directly.
    composer->clickAIButton();
    EXPECT_EQ(popover.count(), 0);
    ASSERT_EQ(assistant.requests.size(), 1u);
    EXPECT_EQ(assistant.requests.back().operation, QStringLiteral("greeting"));
    // The fixture's today, 14 March 2025, a Friday.
    EXPECT_TRUE(assistant.requests.back().text.startsWith(QStringLiteral("今天是2025年3月14日 星期五，今年第")));
}

TEST_F(ComposerAIActionsTest, WhileAnActionRunsTheComposerTakesNoTypingSendOrOtherMemo)
{
    // This memo takes number 1 of the day, so a draft that got submitted would be stored as number
    // 2, the number looked up below.
    const Memo other = put(today, 1, QStringLiteral("另一条"));
    composer->setInputText(QStringLiteral("草稿"));
    composer->performAI(ComposerAIAction::polish);
    EXPECT_FALSE(composer->isEditable());
    EXPECT_FALSE(composer->canSubmit());
    EXPECT_FALSE(editInComposer(other, today));

    // Called even though canSubmit() is false, to show that submitting itself refuses and does not
    // leave it to the button.
    composer->submitMemo();
    settleComposer();
    EXPECT_FALSE(composer->isSubmitting());
    EXPECT_TRUE(model->dayStore().memoStore().read(today, 2) == std::nullopt);

    assistant.answer(QStringLiteral("润色后"));
    settleComposer();
    EXPECT_TRUE(composer->isEditable());
    EXPECT_EQ(composer->inputText(), QStringLiteral("润色后"));
}

TEST_F(ComposerAIActionsTest, AnAnswerForAComposerEmptiedMeanwhileIsDropped)
{
    const Memo memo = put(today, 1, QStringLiteral("旧的"));
    ASSERT_TRUE(editInComposer(memo, today));
    composer->performAI(ComposerAIAction::expand);
    // Cancelling empties the composer while the request is still open. The answer that comes later
    // belongs to a text that is gone, so it must neither fill the input nor be kept, and the
    // processing flag still has to end up cleared.
    composer->cancelInputMemoEditing();

    assistant.answer(QStringLiteral("迟到的回答"));
    settleComposer();
    EXPECT_TRUE(composer->inputText().isEmpty());
    EXPECT_FALSE(composer->originalTextBeforeAI());
    EXPECT_FALSE(composer->isAIProcessing());
}

TEST_F(ComposerAIActionsTest, RemovingTheKeptTextFoldsItAndDropsTheSnapshot)
{
    composer->adoptAttachment({QStringLiteral("one.png"), QStringLiteral("one.png")});
    composer->setInputText(QStringLiteral("原文"));
    run(ComposerAIAction::organize, QStringLiteral("整理"));
    // Unfolds the kept text first, so that the check after the removal shows it being folded
    // again.
    composer->toggleOriginalText();
    EXPECT_TRUE(composer->showOriginalText());
    composer->removeOriginalText();
    EXPECT_FALSE(composer->showOriginalText());
    EXPECT_FALSE(composer->originalTextBeforeAI());
    EXPECT_FALSE(composer->attachmentsSnapshotBeforeAI());
}

TEST_F(ComposerAIActionsTest, TheButtonFollowsTheSettingsAndARegisteredAssistant)
{
    QSignalSpy availability(composer.get(), &ComposerModel::aiAvailabilityChanged);
    EXPECT_TRUE(composer->isAIAvailable());
    AIConfig config = model->aiConfig();
    config.features.writingAssistant = false;
    model->setAiConfig(config);
    EXPECT_EQ(availability.count(), 1);
    EXPECT_FALSE(composer->isAIAvailable());
    // Switches the feature back on but clears the key, so that the key is the only thing missing.
    config.features.writingAssistant = true;
    config.apiKey.clear();
    model->setAiConfig(config);
    EXPECT_FALSE(composer->isAIAvailable());

    config.apiKey = QStringLiteral("key");
    model->setAiConfig(config);
    // The settings are complete again at this point, so the new composer's missing assistant is
    // the only reason left for the button to be unavailable.
    ComposerSeams none = seams();
    none.writingAssistant = {};
    EXPECT_FALSE(makeComposer(none)->isAIAvailable());
}

TEST(ComposerAIGreetingLine, CountsWeeksFromTheLocalesFirstDayWithWeekOneHoldingNewYear)
{
    const QDate tuesday(2026, 5, 26);
    // The United States locale starts its weeks on Sunday. 1 January 2026 is a Thursday, so week 2
    // starts on 4 January; the Sunday before 26 May is 24 May, 140 days or 20 weeks later, which
    // makes it week 22.
    EXPECT_EQ(ComposerAIActions::greetingDateLine(tuesday, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("今天是2026年5月26日 星期二，今年第22周。"));
    // Week 1 is whichever week holds 1 January, however short. Sunday 4 January is therefore in
    // week 2 when weeks start on Sunday but still in week 1 when they start on Monday. The last
    // days of December keep counting up to 53 and do not become week 1 of the next year.
    const std::vector<std::tuple<QDate, Qt::DayOfWeek, int>> cases{
        {QDate(2026, 1, 1), Qt::Monday, 1}, // a Thursday
        {QDate(2026, 1, 4), Qt::Sunday, 2}, // Sunday starts week 2
        {QDate(2026, 1, 4), Qt::Monday, 1}, {QDate(2026, 1, 5), Qt::Monday, 2}, {QDate(2026, 12, 31), Qt::Monday, 53},
    };
    for (const auto &[date, first, week] : cases) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ComposerAIActions::weekOfYear(date, first), week);
    }
}

} // namespace
