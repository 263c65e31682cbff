/*
 * Operates the whole rewrite sheet through its own widgets and checks what the user sees, what
 * reaches the service and where the keyboard focus goes. Two manual clocks are involved: the
 * inherited one times the copy confirmation, and the animation clock moves fades, unfolding and
 * scrolling. Tests therefore advance exactly the clock they mean. Turns run over the loopback
 * service, so turnEnds() comes before any check of a result, and settleLayout() before checks of
 * sizes or scroll positions.
 */
#include "AI/Views/BeautifyChatView.h"
#include "AI/Views/BeautifyChatBubble.h"
#include "AI/Views/BeautifyChatFixture.h"
#include "AI/Views/BeautifyChatPanel.h"
#include "AI/Views/BeautifyMessageList.h"
#include "AI/Views/BeautifyPresetButton.h"
#include "AI/Views/BeautifyPresetList.h"
#include "AI/Views/BeautifyResultPanel.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "support/ClickedButtons.h"
#include "support/FieldOwnedButtons.h"
#include "support/ManualAnimationClock.h"
#include "support/SelfTurningButtons.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

using namespace std::chrono_literals;

namespace {

// The sheet as the user drives it: typing and Return, the preset rows, the copy button,
// "应用" and "取消", against the loopback service. Its motions run on a manual clock.
class BeautifyChatViewTest : public BeautifyChatFixture {
protected:
    // The picture test stores each theme in turn, so the morning theme is put back for the tests
    // that follow.
    ~BeautifyChatViewTest() override { DS::Theme::store(DS::Theme::morning); }

    std::unique_ptr<BeautifyChatView> openSheet(const AIConfig &config)
    {
        // Away from the pointer, so no control of the sheet starts a hover of its own.
        QCursor::setPos(5000, 5000);
        // The same recording callbacks as in the model tests, handed to the sheet one by one. They
        // only note the call, so a click on cancel or apply does not close the sheet here.
        auto callbackSet = callbacks();
        auto sheet = std::make_unique<BeautifyChatView>(original, config, callbackSet.onApply, callbackSet.onCancel,
                                                        nullptr, environment());
        sheet->show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // yields a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }
    // Text as an input method commits it (Chinese is not typed key by key).
    static void commitText(QLineEdit *field, const QString &text)
    {
        // The committed text arrives in a single event, without key presses, so the field has to
        // react to input methods as well as to keys.
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(field, &event);
    }
    // Lets the layouts that new bubbles requested run, nested ones included.
    static void settleLayout()
    {
        // One pass can post further layout requests for widgets inside the ones just laid out,
        // hence several rounds.
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    }
    // The clock moves on; what the motions asked for is laid out and what they ended is gone.
    void advance(std::chrono::milliseconds by)
    {
        // The order matters: the motion sets its new values, the layouts follow, and widgets
        // released with deleteLater() go last. processEvents() does not deliver those deletions by
        // itself, and later checks look for widgets that must be gone.
        animations.advance(by);
        settleLayout();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A turn with this configuration ends with a failure reply and sends no request, so such tests
    // need no scripted answer.
    AIConfig withoutKey()
    {
        AIConfig config = configFor(AIConfig::Provider::openai);
        config.apiKey.clear();
        return config;
    }

    // Separate from the inherited clock: advancing this one does not run down the copy
    // confirmation.
    ManualAnimationClock animations;
    // One entry per bubble, the role and the text with a bar between them, so a single comparison
    // covers order, speaker and words.
    static QStringList bubbleTexts(BeautifyChatView &sheet)
    {
        QStringList texts;
        for (BeautifyChatBubble *bubble : sheet.chatPanel()->messageList()->bubbles())
            texts.append(bubble->roleLabel()->text() + QLatin1Char('|') + bubble->textLabel()->text());
        return texts;
    }
};

TEST_F(BeautifyChatViewTest, IsAWindowModalSheetOfFixedSizeWithTheOriginalShown)
{
    auto sheet = openSheet(configFor(AIConfig::Provider::openai));
    EXPECT_EQ(sheet->size(), QSize(750, 550));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(sheet->resultPanel()->showsResult());
    EXPECT_EQ(sheet->resultPanel()->originalText()->text(), original);
    // There is no result yet, so applying is switched off from the start.
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    EXPECT_FALSE(sheet->progress()->isVisible());
    // The least widths of the two panes, the left one 300 and the right one 200.
    EXPECT_GE(sheet->splitter()->sizes().value(0), 300);
    EXPECT_GE(sheet->splitter()->sizes().value(1), 200);
    EXPECT_TRUE(sheet->chatPanel()->messageList()->emptyState()->isVisible());
}

TEST_F(BeautifyChatViewTest, BlankFieldCannotSendAndReturnStartsNoTurn)
{
    auto sheet = openSheet(configFor(AIConfig::Provider::openai));
    QLineEdit *field = sheet->chatPanel()->inputField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(sheet->chatPanel()->sendButton()->isEnabled());
    // Return does not pass through the disabled send button, so the blank text has to be refused
    // on this way too.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sheet->model().chatMessages().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(BeautifyChatViewTest, ReturnSendsTheTrimmedInstructionAndTheResultIsShownAsMarkdown)
{
    server.answer(200, chatAnswer(QStringLiteral("# 公园\n\n- 花")));
    auto sheet = openSheet(configFor(AIConfig::Provider::openai));
    QLineEdit *field = sheet->chatPanel()->inputField();
    field->setFocus();
    commitText(field, QStringLiteral("  整理一下  "));
    EXPECT_TRUE(sheet->chatPanel()->sendButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);

    // From here to the wait for the turn, the checks see the state the key press left behind,
    // before the answer can be handled.
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(bubbleTexts(*sheet), QStringList{QStringLiteral("你|整理一下")});
    EXPECT_TRUE(sheet->progress()->isVisible());
    EXPECT_FALSE(sheet->chatPanel()->presetList()->rows().first()->isEnabled());
    EXPECT_FALSE(sheet->chatPanel()->sendButton()->isEnabled());
    // click() does nothing on a disabled button, so the chat must stay at the one message already
    // sent.
    sheet->chatPanel()->presetList()->rows().first()->click();
    EXPECT_EQ(sheet->model().chatMessages().size(), 1) << "a preset waits for the running turn";

    ASSERT_TRUE(turnEnds(sheet->model()));
    EXPECT_EQ(bubbleTexts(*sheet), (QStringList{QStringLiteral("你|整理一下"), QStringLiteral("AI|已调整")}));
    EXPECT_FALSE(sheet->progress()->isVisible());
    EXPECT_TRUE(sheet->chatPanel()->presetList()->rows().first()->isEnabled());
    EXPECT_TRUE(sheet->resultPanel()->showsResult());
    // The view gives back the Markdown source, not the text as drawn.
    EXPECT_EQ(sheet->resultPanel()->resultView()->text(), QStringLiteral("# 公园\n\n- 花"));
    EXPECT_EQ(sheet->resultPanel()->resultView()->options().baseFontSize, 14);
    ASSERT_TRUE(sheet->applyButton()->isEnabled());

    sheet->cancelButton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(applied.isEmpty());
    // Applying still works after cancel, because the recording callback left the sheet open.
    sheet->applyButton()->click();
    EXPECT_EQ(applied, QStringList{QStringLiteral("# 公园\n\n- 花")});
}

// The preset rows turn off while their turn runs, pressed by mouse and Space: the letters,
// blanks and Returns typed meanwhile send, cancel and apply nothing (no Space reaches "取消"),
// the focus stays in the row's place and Tab goes on from there. The sheet opens in its
// instruction field, not on "取消".
TEST_F(BeautifyChatViewTest, EveryButtonThatTurnsItselfOffKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    server.answer(200, chatAnswer(QStringLiteral("结果")));
    std::unique_ptr<BeautifyChatView> sheet;
    // Makes a function that opens a fresh sheet and picks one button from it. The picker is
    // captured by copy, since the parameter is gone by the time the returned function runs; the
    // sheet is captured by reference, so the other lambdas always see the current one.
    const auto opening = [&](std::function<QAbstractButton *(BeautifyChatView &)> button) {
        return [&, button]() -> QAbstractButton * {
            // The old sheet is closed before the next opens. The assignment alone would create the
            // new one while the old was still on screen.
            sheet.reset();
            sheet = openSheet(configFor(AIConfig::Provider::openai));
            sheet->activateWindow();
            // Focus and key presses go to the active window, so the sheet must be active before
            // the button is handed over.
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
            return button(*sheet);
        };
    };
    // One line of everything a stray key could change: messages, requests, applied texts, cancels,
    // the field and whether the sheet is shown. Just after the first preset has reached the
    // service it reads 1|1||0||shown. Requests and cancels belong to the fixture and keep counting
    // when a sheet is reopened.
    const auto state = [&] {
        return (QString::number(sheet->model().chatMessages().size()) + QLatin1Char('|')
                + QString::number(server.requests().size()) + QLatin1Char('|') + applied.join(QLatin1Char(','))
                + QLatin1Char('|') + QString::number(cancels) + QLatin1Char('|')
                + sheet->chatPanel()->inputField()->text() + (sheet->isVisible() ? "|shown" : "|closed"))
            .toStdString();
    };
    // ASSERT_TRUE leaves only this lambda, and the sheet is looked up when the step runs, not when
    // the row is built.
    const auto turnEnded = [&] { ASSERT_TRUE(turnEnds(sheet->model())); };
    const Row rows[] = {
        {.what = "a preset row",
         .open = opening([](BeautifyChatView &s) { return s.chatPanel()->presetList()->rows().first(); }),
         .steps = {turnEnded}},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, state);

    // Called only to open a fresh sheet; the returned button is not used, as the check concerns
    // the focus the sheet opens with.
    opening([](BeautifyChatView &s) { return s.cancelButton(); })();
    EXPECT_EQ(QApplication::focusWidget(), sheet->chatPanel()->inputField());
}

// The send arrow belongs to the instruction field: pressed, it leaves the focus there, and
// the next instruction is typed while the turn runs.
TEST_F(BeautifyChatViewTest, TheSendArrowLeavesTheFocusInTheInstructionField)
{
    server.answer(200, chatAnswer(QStringLiteral("结果")));
    std::unique_ptr<BeautifyChatView> sheet;
    FieldOwnedButtons::check({.what = "the send arrow",
                              .open = [&]() -> std::pair<QAbstractButton *, QLineEdit *> {
                                  // Closed first for the same reason as above: two sheets must not
                                  // be open while the focus is tested.
                                  sheet.reset();
                                  sheet = openSheet(configFor(AIConfig::Provider::openai));
                                  sheet->activateWindow();
                                  EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
                                  // The send button is off while the field is blank, so an
                                  // instruction has to be there before it can be pressed.
                                  commitText(sheet->chatPanel()->inputField(), QStringLiteral("整理一下"));
                                  return {sheet->chatPanel()->sendButton(), sheet->chatPanel()->inputField()};
                              },
                              .settle =
                                  [&] {
                                      // Shows that the press really sent something; otherwise the
                                      // focus would be in the field without proving anything.
                                      EXPECT_TRUE(sheet->model().isProcessing()) << "sent";
                                      ASSERT_TRUE(turnEnds(sheet->model()));
                                  }});
    // The server outlives the sheets, so this is the sum over all the sheets the check opened.
    EXPECT_EQ(server.requests().size(), 3);
}

// The sheet's buttons clicked while the user types an instruction: a preset row (a Space and
// a Return after it sent the preset twice more), the list's unfold button and, once a result
// is shown, its copy button. Each click presses its button once; the letter, blank and Return
// typed next go into the instruction field, where Return sends nothing while a turn runs.
TEST_F(BeautifyChatViewTest, AClickLeavesTheKeysInTheInstructionField)
{
    server.answer(200, chatAnswer(QStringLiteral("结果")));
    std::unique_ptr<BeautifyChatView> sheet;
    const auto opening = [&](std::function<QAbstractButton *(BeautifyChatView &)> button) {
        // Returns the button to click together with the widget that must receive the keys
        // afterwards.
        return [&, button] {
            sheet.reset();
            sheet = openSheet(configFor(AIConfig::Provider::openai));
            sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
            return std::pair<QAbstractButton *, QWidget *>(button(*sheet), sheet->chatPanel()->inputField());
        };
    };
    const ClickedButtons::Row rows[] = {
        {.what = "a preset row",
         .open = opening([](BeautifyChatView &s) { return s.chatPanel()->presetList()->rows().first(); }),
         .settle = [&] { EXPECT_TRUE(sheet->model().isProcessing()) << "sent"; }},
        {.what = "the presets' unfold button",
         .open = opening([](BeautifyChatView &s) { return s.chatPanel()->presetList()->expandButton(); })},
        {.what = "复制美化结果", .open = opening([&](BeautifyChatView &s) {
                                     // The copy button needs a result, so a whole turn is run
                                     // while opening. That turn is one of the 2 requests counted
                                     // at the end.
                                     s.model().sendMessage(QStringLiteral("润色"));
                                     EXPECT_TRUE(turnEnds(s.model()));
                                     return s.resultPanel()->copyButton();
                                 })},
    };
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
    ASSERT_TRUE(turnEnds(sheet->model()));
    EXPECT_EQ(server.requests().size(), 2) << "the preset once, the instruction before the copy once";
}

TEST_F(BeautifyChatViewTest, TheCopyConfirmationCrossFadesBothWays)
{
    server.answer(200, chatAnswer(QStringLiteral("结果")));
    auto sheet = openSheet(configFor(AIConfig::Provider::openai));
    // Sent straight through the model, because this test needs a result and not the typing.
    sheet->model().sendMessage(QStringLiteral("润色"));
    ASSERT_TRUE(turnEnds(sheet->model()));
    settleLayout();
    DSButton *copy = sheet->resultPanel()->copyButton();
    // Taken from the curve itself, so the expected opacity follows the easing rather than assuming
    // 0.5 at half time.
    const qreal half = BeautifyResultPanel::copyAnimation().curve.valueForProgress(0.5);

    copy->click();
    // The overlay exists only while a fade runs, so finding it or not tells whether one is under
    // way.
    auto *fade = copy->findChild<DSTransitionOverlay *>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(copy->symbol(), QStringLiteral("checkmark")) << "the new look is under the fading old one";
    // Half of the 150 ms fade. The first piece is the old look, which has lost the curve's share
    // by now and is left with 1 minus half.
    advance(75ms);
    EXPECT_NEAR(fade->pieceOpacity(0), 1 - half, 1e-9);
    advance(75ms);
    // The overlay must be gone and not just transparent; advance() delivers its deferred deletion.
    EXPECT_FALSE(copy->findChild<DSTransitionOverlay *>());
    EXPECT_FALSE(animations.isAnimating());

    // Only the confirmation's clock moves here: the symbol changes back at once, and its fade
    // waits for the animation clock.
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(copy->symbol(), QStringLiteral("doc.on.doc"));
    ASSERT_NE(copy->findChild<DSTransitionOverlay *>(), nullptr) << "and back the same way";
    advance(150ms);
    EXPECT_FALSE(copy->findChild<DSTransitionOverlay *>());
    EXPECT_FALSE(animations.isAnimating());
}

TEST_F(BeautifyChatViewTest, ThePresetListUnfoldsWhileItsRowsStayWhereTheyAre)
{
    auto sheet = openSheet(withoutKey());
    BeautifyPresetList *list = sheet->chatPanel()->presetList();
    settleLayout();
    // Measured rather than written down, so the test does not depend on the font's row height.
    const int folded = list->rowArea()->height();
    const qreal half = BeautifyPresetList::expandAnimation().curve.valueForProgress(0.5);

    list->expandButton()->click();
    // The click alone must not make the list jump; it grows from its folded height as the clock
    // advances.
    EXPECT_EQ(list->rowArea()->height(), folded);
    // Half of the 160 ms motion, the point where height and opacity are both between their ends.
    advance(80ms);
    EXPECT_TRUE(list->isMoving());
    EXPECT_GT(list->rowArea()->height(), folded);
    // Index 5 is the sixth row, one of those that the folded list of three does not show.
    EXPECT_NEAR(list->rows().at(5)->shownLevel(), half, 1e-9) << "new rows fade in";
    // A row that was there all along takes its click where it stays.
    BeautifyPresetButton *second = list->rows().at(1);
    // Sent to the window and not to the row itself, so the click has to find its way by position.
    // Anything lying over the row during the motion would take it instead.
    QTest::mouseClick(sheet->windowHandle(), Qt::LeftButton, {}, second->mapTo(sheet.get(), second->rect().center()));
    // No key is set, so the turn ends with a failure reply; the first bubble is still the
    // instruction of the clicked row.
    ASSERT_TRUE(turnEnds(sheet->model()));
    EXPECT_EQ(bubbleTexts(*sheet).first(), QStringLiteral("你|") + second->preset().instruction);
    advance(80ms);
    const int unfolded = list->rowArea()->height();
    EXPECT_FALSE(list->isMoving());
    EXPECT_EQ(list->rows().at(5)->shownLevel(), 1.0);

    list->expandButton()->click();
    // rows() names the rows that stay as soon as the click is handled, while all 13 widgets still
    // exist until the fade ends.
    EXPECT_EQ(list->rows().size(), 3);
    auto leaving = list->findChildren<BeautifyPresetButton *>();
    ASSERT_EQ(leaving.size(), 13) << "the rows that go fade out first";
    // A row on its way out must not catch a click meant for what is under it.
    EXPECT_TRUE(leaving.last()->testAttribute(Qt::WA_TransparentForMouseEvents));
    advance(80ms);
    // The height still to lose is 1 minus half of the difference. With 90 folded, 390 unfolded and
    // half at 0.5 it would be 90 + 300 * 0.5 = 240. The tolerance of 1 allows for rounding to
    // whole pixels.
    EXPECT_NEAR(list->rowArea()->height(), folded + (unfolded - folded) * (1 - half), 1);
    advance(80ms);
    EXPECT_EQ(list->rowArea()->height(), folded);
    // The ten rows that faded out are deleted, not just hidden, so repeated folding does not pile
    // them up.
    EXPECT_EQ(list->findChildren<BeautifyPresetButton *>().size(), 3);
    EXPECT_FALSE(animations.isAnimating());
}

TEST_F(BeautifyChatViewTest, PresetListExpandsAndCollapses)
{
    auto sheet = openSheet(configFor(AIConfig::Provider::openai));
    BeautifyPresetList *list = sheet->chatPanel()->presetList();
    // Number and title run together, so a row showing another preset's title would be noticed.
    const auto titles = [list] {
        QStringList shown;
        for (BeautifyPresetButton *row : list->rows())
            shown.append(QString::number(row->preset().number) + row->text());
        return shown;
    };
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("1整理成笔记"), QStringLiteral("2润色表达"), QStringLiteral("3扩写细节")}));
    EXPECT_EQ(list->expandButton()->text(), QStringLiteral("展开更多"));
    list->expandButton()->click();
    EXPECT_EQ(titles().size(), 13);
    EXPECT_EQ(titles().last(), QStringLiteral("13保持原意重新排版"));
    EXPECT_EQ(list->expandButton()->text(), QStringLiteral("收起"));
    // The animation clock stands still, so the sizes below are checked while the unfolding has
    // only begun.
    settleLayout();
    for (BeautifyPresetButton *row : list->rows())
        EXPECT_EQ(row->height(), row->sizeHint().height()) << "rows scroll rather than squeeze: " << row->preset().number;
    // The unfolded presets must leave the conversation at least this much room.
    EXPECT_GE(sheet->chatPanel()->messageList()->height(), 140);
    // The count drops without advancing the animation, since rows() leaves out the fading ones.
    list->expandButton()->click();
    EXPECT_EQ(titles().size(), 3);
}

TEST_F(BeautifyChatViewTest, CopyButtonShowsItsCheckMarkForOneAndAHalfSeconds)
{
    server.answer(200, chatAnswer(QStringLiteral("结果")));
    auto sheet = openSheet(configFor(AIConfig::Provider::openai));
    sheet->model().sendMessage(QStringLiteral("润色"));
    ASSERT_TRUE(turnEnds(sheet->model()));
    DSButton *copy = sheet->resultPanel()->copyButton();
    ASSERT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("复制美化结果"));
    copy->click();
    EXPECT_EQ(copies, QStringList{QStringLiteral("结果")});
    // The symbol and tooltip change at once, whatever the state of the fade above them, so the
    // animation clock is not needed here.
    EXPECT_EQ(copy->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("已复制"));
    // One millisecond short of the 1500, so the two steps fix the end of the confirmation exactly.
    clock.advance(std::chrono::milliseconds(1499));
    EXPECT_EQ(copy->symbol(), QStringLiteral("checkmark"));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(copy->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("复制美化结果"));
}

TEST_F(BeautifyChatViewTest, EachNewMessageScrollsToTheLast)
{
    // Each turn then adds two bubbles, the instruction and the failure reply, without waiting for
    // a service.
    AIConfig noKey = configFor(AIConfig::Provider::openai);
    noKey.apiKey.clear();
    auto sheet = openSheet(noKey);
    QScrollBar *bar = sheet->chatPanel()->messageList()->scrollArea()->verticalScrollBar();
    for (int turn = 0; turn < 8; ++turn) {
        sheet->model().sendMessage(QStringLiteral("第%1次").arg(turn));
        ASSERT_TRUE(turnEnds(sheet->model()));
        // The bar's maximum is right only after the new bubbles are laid out, so this comes before
        // the clock moves.
        settleLayout();
        // Longer than the 350 ms scroll, so each turn starts with the list at rest at its end.
        advance(1s);
        EXPECT_EQ(bar->value(), bar->maximum()) << turn;
    }
    EXPECT_GT(bar->maximum(), 0) << "sixteen messages overflow the list";

    // A new message scrolls there smoothly; the reader's own scrolling stops it.
    const int before = bar->value();
    sheet->model().sendMessage(QStringLiteral("再来"));
    ASSERT_TRUE(turnEnds(sheet->model()));
    settleLayout();
    // Half of the 350 ms: the list has to be on its way, past the old position but not yet at the
    // end.
    advance(175ms);
    EXPECT_GT(bar->value(), before);
    EXPECT_LT(bar->value(), bar->maximum());
    advance(175ms);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(animations.isAnimating());
    sheet->model().sendMessage(QStringLiteral("又一次"));
    ASSERT_TRUE(turnEnds(sheet->model()));
    settleLayout();
    advance(100ms);
    // Acts as a user's step does: triggerAction() emits actionTriggered, which setValue() does
    // not. It comes 100 ms into the motion, while the scroll is still running.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    const int readerAt = bar->value();
    advance(1s);
    // After a full second the position is where the reader left it, so the motion was ended and
    // not just delayed.
    EXPECT_EQ(bar->value(), readerAt);
    EXPECT_FALSE(animations.isAnimating());
    EXPECT_FALSE(sheet->chatPanel()->messageList()->emptyState()->isVisible());
    EXPECT_EQ(bubbleTexts(*sheet).last(), QStringLiteral("AI|失败：AI 未配置，请在设置中填写 API Key"));
}

// The sheet with a result and a short conversation, both themes. With
// ZAVELO_REWRITE_SCREENSHOTS set to a folder, saves "rewrite-chat-<theme>.png" there.
TEST_F(BeautifyChatViewTest, PicturesOfBothThemes)
{
    server.answer(200, chatAnswer(QStringLiteral("# 公园散步\n\n今天去了公园，看到**很多花**。\n\n- 樱花开得正好\n- 湖边有人钓鱼\n\n"
                                                 "> 下次带上相机。")));
    for (const DS::Theme theme : DS::Theme::allCases()) {
        // Stored before the sheet is opened, so the sheet is built in this theme from the start.
        DS::Theme::store(theme);
        auto sheet = openSheet(configFor(AIConfig::Provider::openai));
        sheet->model().sendMessage(QStringLiteral("整理成笔记：把零散内容整理成标题、小节和列表。"));
        ASSERT_TRUE(turnEnds(sheet->model()));
        // Leaves text in the field, so the picture shows the send button in its enabled state.
        commitText(sheet->chatPanel()->inputField(), QStringLiteral("再加个总结"));
        settleLayout();
        const QImage picture = sheet->grab().toImage();
        // The picture is measured in device pixels: at a ratio of 2 it has 1500 by 1100.
        EXPECT_EQ(picture.size(), QSize(750, 550) * picture.devicePixelRatio());
        const QString folder = qEnvironmentVariable("ZAVELO_REWRITE_SCREENSHOTS");
        // With the variable unset or empty the test still checks the size but writes nothing.
        if (!folder.isEmpty()) {
            // save() does not create folders, so the named folder has to exist or this fails.
            EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("rewrite-chat-%1.png").arg(theme.rawValue()))));
        }
    }
}

} // namespace
