/*
 * Drives the composer's view the way a user would, with clicks, keys, wheel and drags, and checks
 * what follows in the text, the caret, the focus, the layout and the memos on disk. A change made
 * in the editor or on the toolbar is checked on both sides, in the composer's inputText() and in
 * the editor's markdownText(). The recorder and the assistant answer when the test tells them to,
 * and wall time, timers and animations move when the test moves them. So a check on delayed work
 * comes after timers.advance(), motion.advance() or settleComposer(), and shownView() or remake()
 * comes before a test reaches for the toolbar.
 */
#include "ComposerViewFixture.h"
#include "Editor/DayFeed/ComposerRowsArea.h"
#include "Editor/DayFeed/ComposerSaveStatusView.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusRing.h"
#include "DesignSystem/DSPopupBody.h"
#include "Editor/DayFeed/ComposerAIPopover.h"
#include "Editor/DayFeed/ComposerEditBanner.h"
#include "Editor/DayFeed/ComposerFontSizePopover.h"
#include "Editor/DayFeed/ComposerPopover.h"
#include "Editor/DayFeed/ComposerOriginalTextRow.h"
#include "Editor/DayFeed/ComposerResizeDivider.h"
#include "Editor/DayFeed/ComposerSendButton.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Editor/DayFeed/RecordingToolbarLabel.h"
#include "Editor/DayFeed/VideoDiaryTemplate.h"
#include "Editor/MarkdownViews/CheatsheetExampleButton.h"
#include "Editor/MarkdownViews/MarkdownCheatsheet.h"
#include "Editor/TextViews/LiveMarkdownDocumentLayout.h"
#include "Editor/TextViews/LiveMarkdownHighlighter.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/ManualAnimationClock.h"
#include "support/RoundedWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Shares the fixture's window, composer, recorder and assistant with the tests below, and adds
// short ways to reach the toolbar, to start over with other seams, and to put the keyboard in the
// editor.
class ComposerToolbarViewTest : public ComposerViewTest {
protected:
    // Looks the toolbar up through the current view at each call, because remake() deletes the
    // view and its widgets. Call it anew after remake() instead of keeping a reference from
    // before, and not before there is a view.
    ComposerToolbar &toolbar() const { return *view->toolbar(); }

    // A new composer (and view) made with these seams.
    void remake(ComposerSeams composerSeams)
    {
        // The view goes first because it is built on the composer that is replaced next. Clearing
        // the pointer keeps the deleted view from being used before shownView() provides the new
        // one.
        delete view;
        view = nullptr;
        composer = makeComposer(std::move(composerSeams));
        shownView();
    }

    void focusEditor()
    {
        // Qt gives a widget the keyboard focus only inside the active window. Without this line
        // setFocus() would merely be remembered by the window, and hasFocus() checks and keys sent
        // to the focus widget would miss the editor.
        QApplication::setActiveWindow(&window);
        view->editor()->setFocus();
    }
};

struct DiaryCase {
    QDateTime now;
    QString expected;
};

TEST_F(ComposerToolbarViewTest, VideoDiaryButtonAppendsTodaysLineAndTheDayOfTheDiary)
{
    shownView();
    const QString head = QStringLiteral("hello#视频日记\n随时随地一日一拍。今天是");
    // The day number counts the first day as 1 and changes with the date, not after 24 hours:
    // 00:00 and 23:59 on 26 May 2026 are both day 1, and midnight on the 27th is day 2. 12
    // December is 200 days after the start, so day 201, and the same date a year later is 365 days
    // after it, so day 366.
    const QList<DiaryCase> cases{
        {QDateTime(QDate(2026, 5, 26), QTime(0, 0)),
         head + QStringLiteral("2026年5月26号，星期二。拍摄视频日记的第1天")},
        {QDateTime(QDate(2026, 5, 26), QTime(23, 59)),
         head + QStringLiteral("2026年5月26号，星期二。拍摄视频日记的第1天")},
        {QDateTime(QDate(2026, 5, 27), QTime(0, 0)),
         head + QStringLiteral("2026年5月27号，星期三。拍摄视频日记的第2天")},
        {QDateTime(QDate(2026, 12, 12), QTime(9, 0)),
         head + QStringLiteral("2026年12月12号，星期六。拍摄视频日记的第201天")},
        {QDateTime(QDate(2027, 5, 26), QTime(9, 0)),
         head + QStringLiteral("2027年5月26号，星期三。拍摄视频日记的第366天")},
    };
    for (const DiaryCase &c : cases) {
        // The view is already up when the clock moves, so the expected dates come out only if the
        // date is read after that and not kept from when the view was made. Setting the text again
        // drops the line added by the case before.
        clock.set(c.now);
        composer->setInputText(QStringLiteral("hello"));
        toolbar().videoDiaryButton()->click();
        EXPECT_EQ(composer->inputText(), c.expected) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(view->editor()->markdownText(), c.expected);
    }
}

// Text the composer adds under the writer goes where it changes nothing they are at: the video
// diary's lines go after the text, the caret, the view and the focus stay, and Ctrl+Z takes
// them back alone.
TEST_F(ComposerToolbarViewTest, TheVideoDiaryLeavesTheCaretTheViewAndTheFocusWhereTheyWere)
{
    shownView();
    clock.set(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    QuickInputTextView *editor = view->editor();
    focusEditor();
    QStringList lines;
    // Forty lines are more than the editor shows at once, which the assertion on the scroll bar's
    // maximum confirms. In a text that fits, the view could not scroll and the check that it stays
    // put would prove nothing.
    for (int i = 1; i <= 40; ++i)
        lines.append(QStringLiteral("第%1行").arg(i));
    const QString text = lines.join(u'\n');
    composer->setInputText(text);
    // Puts the caret at the very start, as far as it can be from the end where the diary's lines
    // go. An insertion that moved the caret or scrolled to the new lines would then show at once.
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_GT(editor->verticalScrollBar()->maximum(), 0);
    ASSERT_EQ(editor->verticalScrollBar()->value(), 0);

    // A simulated press and release goes through Qt's focus handling, where a button may take the
    // focus by its focus policy. Calling click() would skip that, and the focus check below would
    // say nothing about a real mouse.
    QTest::mouseClick(toolbar().videoDiaryButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const QString diary = text + VideoDiaryTemplate::text(QDate(2026, 12, 12));
    EXPECT_EQ(composer->inputText(), diary);
    EXPECT_EQ(editor->selectedRange(), (TextRange{0, 0}));
    EXPECT_EQ(editor->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("X"));
    EXPECT_EQ(composer->inputText(), QStringLiteral("X") + diary);
    // The first undo takes back the typed X, the second the diary's lines in one step. The forty
    // lines from before remain, so the diary is a step of its own in the history.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(composer->inputText(), text);
    EXPECT_EQ(editor->selectedRange(), (TextRange{0, 0}));

    // Pressed from the keyboard, the button keeps the focus.
    toolbar().videoDiaryButton()->setFocus();
    // Space presses a focused button in Qt. The undo above has brought the text back to its forty
    // lines, so one more press gives the same diary text as the mouse did.
    QTest::keyClick(toolbar().videoDiaryButton(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(composer->inputText(), diary);
    EXPECT_TRUE(toolbar().videoDiaryButton()->hasFocus());
}

// A command's undo puts the caret back where the writer was, so the next key lands there.
TEST_F(ComposerToolbarViewTest, UndoingACommandPutsTheCaretBackWhereTheWriterWas)
{
    // The same command and its undo, once through the editor's shortcuts and once through the
    // toolbar. The functions capture the fixture and look up the view when they run, since
    // remake() replaces it before each way is tried.
    const struct {
        const char *name;
        std::function<void()> bold;
        std::function<void()> undo;
    } ways[] = {
        {"keys", [this] { QTest::keyClick(view->editor(), Qt::Key_B, Qt::ControlModifier); },
         [this] { QTest::keyClick(view->editor(), Qt::Key_Z, Qt::ControlModifier); }},
        {"toolbar", [this] { QTest::mouseClick(toolbar().boldButton(), Qt::LeftButton); },
         [this] { QTest::mouseClick(toolbar().undoButton(), Qt::LeftButton); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        remake(seams());
        focusEditor();
        QTest::keyClicks(view->editor(), QStringLiteral("hello world"));
        way.bold();
        QCoreApplication::processEvents();
        // With nothing selected, bold inserts its placeholder between two pairs of asterisks. The
        // caret stood at 11, after "hello world", and must be there again after the undo: a Q
        // typed then makes "hello worldQ".
        ASSERT_EQ(composer->inputText(), QStringLiteral("hello world**加粗文字**"));
        way.undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(composer->inputText(), QStringLiteral("hello world"));
        QTest::keyClicks(view->editor(), QStringLiteral("Q"));
        EXPECT_EQ(composer->inputText(), QStringLiteral("hello worldQ"));
    }
}

// What arrives while the user writes (a transcript, an AI answer, a list number) is an undo
// step of its own after what they typed; a memo put in to edit is where the history starts.
TEST_F(ComposerToolbarViewTest, TextThatArrivesIsAnUndoStepOfItsOwnAndAMemoToEditHasNothingBeforeIt)
{
    // Ranges are a start and a length, so {2, 0} is a bare caret after "T1", where it stays
    // although the transcript goes in below. "1.milk" and its line break are 7 characters and the
    // added "2. " makes 10, so the caret goes to 10; undoing the number alone brings it back to 7
    // and leaves the line break.
    const struct {
        const char *name;
        QString typed;
        std::function<void()> arrive;
        QString arrived;
        TextRange caret;
        QString undone;
        TextRange caretUndone;
    } cases[] = {
        {"a transcript", QStringLiteral("T1"),
         [this] { recorder->transcriptReady(QStringLiteral("r.m4a"), std::nullopt, QStringLiteral("说的话")); },
         QStringLiteral("T1\n\n说的话"), {2, 0}, QStringLiteral("T1"), {2, 0}},
        {"an AI answer", QStringLiteral("abc"),
         [this] {
             composer->performAI(ComposerAIAction::polish);
             assistant.answer(QStringLiteral("润色后"));
             settleComposer();
         },
         QStringLiteral("润色后"), {3, 0}, QStringLiteral("abc"), {3, 0}},
        {"a list number", QStringLiteral("1.milk"), [this] { QTest::keyClick(view->editor(), Qt::Key_Return); },
         QStringLiteral("1.milk\n2. "), {10, 0},
         QStringLiteral("1.milk\n"), {7, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        remake(seams());
        focusEditor();
        QuickInputTextView *editor = view->editor();
        QTest::keyClicks(editor, c.typed);
        c.arrive();
        QCoreApplication::processEvents();
        ASSERT_EQ(editor->markdownText(), c.arrived);
        EXPECT_EQ(editor->selectedRange(), c.caret);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(composer->inputText(), c.undone);
        EXPECT_EQ(editor->selectedRange(), c.caretUndone);
        // Four more presses must empty the text in all three cases. "T1" is just two key presses,
        // so some of these undos find nothing left to take back, and they must leave the text
        // empty and not fail.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(composer->inputText(), QString()) << "what was typed before it is still undone key by key";
    }

    const QDate day(2026, 5, 26);
    const Memo memo = put(day, 3, QStringLiteral("旧的内容"));
    // The memo is put in place first, then a new composer starts with no history from the cases
    // above. The Ctrl+Z that follows may therefore not bring back the empty editor from before the
    // memo was loaded.
    remake(seams());
    ASSERT_TRUE(editInComposer(memo, day));
    settleComposer();
    focusEditor();
    QTest::keyClick(view->editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(composer->inputText(), QStringLiteral("旧的内容"));
}

struct AICase {
    const char *name;
    bool assistant;
    QString key;
    bool switchedOn;
    bool shown;
};

// The first row meets all three conditions and each later row takes away exactly one, so a failure
// names the condition that is not looked at.
TEST_F(ComposerToolbarViewTest, AIButtonExistsOnlyWithAnAssistantAKeyAndTheSwitchOn)
{
    const QList<AICase> cases{
        {"all three", true, QStringLiteral("key"), true, true},
        {"no key", true, QString(), true, false},
        {"writing assistant off", true, QStringLiteral("key"), false, false},
        {"no assistant registered", false, QStringLiteral("key"), true, false},
    };
    for (const AICase &c : cases) {
        ComposerSeams composerSeams = seams();
        if (!c.assistant)
            composerSeams.writingAssistant = nullptr;
        remake(composerSeams);
        // The settings change when the view is already up, so the button has to follow a change
        // and not just the settings it started with. The loop then gets a turn to pass the change
        // on before the check.
        AIConfig ai;
        ai.apiKey = c.key;
        ai.features.writingAssistant = c.switchedOn;
        model->setAiConfig(ai);
        QCoreApplication::processEvents();
        // isVisibleTo() asks whether the widget would show if the window did. It looks at the
        // button and its parents below the window, so the answer does not hang on the window
        // itself being on screen.
        EXPECT_EQ(toolbar().aiButton()->isVisibleTo(&window), c.shown) << c.name;
    }
}

TEST_F(ComposerToolbarViewTest, AIButtonGreetsAnEmptyComposerAndOpensTheActionsOverText)
{
    // One button has two roles, chosen by whether there is text. Over an empty composer a click
    // sends the greeting request at once, with no popover in between; over text it opens a list,
    // and the request goes out when an action is picked there.
    shownView();
    EXPECT_EQ(toolbar().aiButton()->toolTip(), QStringLiteral("每日问候"));
    toolbar().aiButton()->click();
    ASSERT_EQ(assistant.requests.size(), 1u);
    EXPECT_EQ(assistant.requests.back().operation, QStringLiteral("greeting"));
    EXPECT_EQ(toolbar().aiPopover(), nullptr);
    EXPECT_FALSE(toolbar().aiButton()->isEnabled()) << "one action at a time";
    // The request stays open until the test answers it, which is why the button could be seen
    // disabled above. It has to end and settle here, since one action runs at a time and the
    // polish request below would be refused.
    assistant.answer(QStringLiteral("早上好"));
    settleComposer();

    composer->setInputText(QStringLiteral("今天的想法"));
    EXPECT_EQ(toolbar().aiButton()->toolTip(), QStringLiteral("AI 整理"));
    toolbar().aiButton()->click();
    ASSERT_NE(toolbar().aiPopover(), nullptr);
    EXPECT_TRUE(toolbar().aiPopover()->isVisible());
    toolbar().aiPopover()->row(ComposerAIAction::polish)->click();
    EXPECT_FALSE(toolbar().aiPopover()->isVisible());
    EXPECT_EQ(assistant.requests.back().operation, QStringLiteral("polish"));
    // A failed action shows the assistant's message word for word on the error line, in the error
    // colour, and leaves the writer's text as it was.
    assistant.fail(QStringLiteral("请求超时，请检查网络后重试"));
    settleComposer();
    EXPECT_TRUE(view->errorLine()->isVisibleTo(&window));
    EXPECT_EQ(view->errorLine()->text(), QStringLiteral("请求超时，请检查网络后重试"));
    EXPECT_EQ(view->errorLine()->palette().color(QPalette::WindowText), DS::Colors::error());
    EXPECT_EQ(view->editor()->markdownText(), QStringLiteral("今天的想法"));
}

// An AI action keeps the keyboard in the composer: what is typed while it runs is refused,
// and once it ends, answered or failed, the next keys land in the composer's text and Tab
// does what it does there; so too when nothing held the focus as it started.
TEST_F(ComposerToolbarViewTest, TheComposerKeepsTheKeyboardThroughAnAIAction)
{
    const struct {
        const char *ending;
        bool focusedAtStart;
        std::function<void()> end;
    } endings[] = {
        {"answered", true, [this] { assistant.answer(QStringLiteral("润色后的话")); }},
        {"failed", true, [this] { assistant.fail(QStringLiteral("请求超时，请检查网络后重试")); }},
        {"answered, started with nothing focused", false, [this] { assistant.answer(QStringLiteral("润色后的话")); }},
    };
    // Sends the keys to whatever holds the focus and not to the editor by name, so a lost focus
    // shows up as a failure. An ASSERT inside a lambda leaves only the lambda, hence the
    // ASSERT_NO_FATAL_FAILURE around its calls, which stops the test itself.
    const auto typeIntoFocus = [](const QString &keys) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the keys go nowhere";
        QTest::keyClicks(focus, keys);
    };
    shownView();
    // Until the application has an active window, focusWidget() gives null and the lambda above
    // would fail for a reason that has nothing to do with the composer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto &c : endings) {
        SCOPED_TRACE(c.ending);
        composer->setInputText(QStringLiteral("原来的话"));
        focusEditor();
        if (!c.focusedAtStart)
            view->editor()->clearFocus();
        composer->performAI(ComposerAIAction::polish);
        // The case that starts with nothing focused skips this step, as it makes no demand on
        // where the keyboard is while the action runs. What it asks is that the editor has the
        // focus once the action has ended.
        if (c.focusedAtStart) {
            ASSERT_NO_FATAL_FAILURE(typeIntoFocus(QStringLiteral("x")));
            EXPECT_EQ(composer->inputText(), QStringLiteral("原来的话")) << "refused while the action runs";
        }

        c.end();
        settleComposer();
        // The length is taken after the ending, because an answer replaces the text and a failure
        // keeps it. After a failure it is 4 characters, so the y must make it 5, wherever in the
        // text it lands.
        const QString ended = composer->inputText();
        ASSERT_NO_FATAL_FAILURE(typeIntoFocus(QStringLiteral("y")));
        EXPECT_EQ(QApplication::focusWidget(), view->editor());
        EXPECT_EQ(composer->inputText().size(), ended.size() + 1);
        EXPECT_TRUE(composer->inputText().contains(u'y'));
        // If Tab moved the focus, as it does in most Qt widgets, the focus would leave the editor
        // and the text would keep its length. Here the focus must stay and the length must change.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), view->editor()) << "Tab indents in the composer";
        EXPECT_NE(composer->inputText().size(), ended.size() + 1);
    }
}

// Without a recorder the button and the bar are not created at all, so code that reaches for them
// must expect null. With one, both exist from the start and the bar stays hidden until a recording
// runs.
TEST_F(ComposerToolbarViewTest, RecordControlsFollowTheRegisteredRecorder)
{
    ComposerSeams withoutRecorder = seams();
    withoutRecorder.recordingController = nullptr;
    remake(withoutRecorder);
    EXPECT_EQ(toolbar().recordButton(), nullptr);
    EXPECT_EQ(view->recordingBar(), nullptr);

    remake(seams());
    ASSERT_NE(toolbar().recordButton(), nullptr);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(toolbar().recordButton()->toolTip(), QStringLiteral("语音录音"));
    EXPECT_FALSE(view->recordingBar()->isVisibleTo(&window));
    // No turn of the event loop lies between this and the checks below, so the tooltip, the time,
    // the bar and the send button must all follow the recorder's signal directly.
    recorder->setRecording(true);
    EXPECT_EQ(toolbar().recordButton()->toolTip(), QStringLiteral("录音控制见下方"));
    EXPECT_EQ(toolbar().recordButton()->text(), QStringLiteral("0:00"));
    EXPECT_TRUE(view->recordingBar()->isVisibleTo(&window));
    EXPECT_EQ(view->recordingBar()->statusText(), QStringLiteral("正在录音"));
    EXPECT_FALSE(toolbar().sendButton()->isEnabled());
    recorder->setRecording(false);
    EXPECT_FALSE(view->recordingBar()->isVisibleTo(&window));
}

TEST_F(ComposerToolbarViewTest, KeptTextUnfoldsUnderTheEditorAndItsCrossDropsIt)
{
    shownView();
    composer->setInputText(QStringLiteral("原来的话"));
    composer->performAI(ComposerAIAction::organize);
    assistant.answer(QStringLiteral("整理后的笔记"));
    settleComposer();
    ComposerOriginalTextRow *row = view->originalTextRow();
    ASSERT_TRUE(row->isVisibleTo(&window));
    EXPECT_FALSE(row->keptText()->isVisibleTo(&window));
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("已整理成笔记"));
    row->toggleButton()->click();
    EXPECT_TRUE(row->keptText()->isVisibleTo(&window));
    EXPECT_EQ(row->keptText()->text(), QStringLiteral("原来的话"));
    EXPECT_EQ(row->removeButton()->toolTip(), QStringLiteral("移除原文"));
    // The cross does more than hide the row: the composer forgets the kept text too, so
    // originalTextBeforeAI() is empty afterwards.
    row->removeButton()->click();
    EXPECT_FALSE(row->isVisibleTo(&window));
    EXPECT_FALSE(composer->originalTextBeforeAI().has_value());
}

// The buttons at the sides of the rows show their whole focus ring: the area that scrolls the
// rows clips what it shows, and keeps room for the ring beside them.
TEST_F(ComposerToolbarViewTest, TheButtonsAtTheSidesOfTheRowsShowTheirWholeRing)
{
    shownView();
    composer->setInputText(QStringLiteral("原来的话"));
    composer->performAI(ComposerAIAction::organize);
    assistant.answer(QStringLiteral("整理后的笔记"));
    settleComposer();
    ComposerOriginalTextRow *row = view->originalTextRow();
    ASSERT_TRUE(row->isVisibleTo(&window));
    // The viewport is what cuts off its contents, so the buttons are mapped into its coordinates
    // and compared with its rectangle. Measured against the row or the whole view, a clipped ring
    // could still seem to fit.
    const QWidget *clip = view->findChild<ComposerRowsArea *>()->viewport();
    // The cast drops a fraction, and the added pixel makes up for it: a ring 2.5 wide needs 3
    // pixels, and int(2.5) + 1 is 3. For a whole width the check asks for one pixel more than the
    // ring.
    const int ring = int(DSFocusRing::width) + 1;
    for (const QAbstractButton *button : {row->toggleButton(), row->removeButton()}) {
        SCOPED_TRACE(button->toolTip().toStdString() + button->text().toStdString());
        const QRect around =
            QRect(button->mapTo(clip, QPoint(0, 0)), button->size()).adjusted(-ring, -ring, ring, ring);
        EXPECT_TRUE(clip->rect().contains(around));
    }
}

TEST_F(ComposerToolbarViewTest, ReturnAfterANumberedLineAddsExactlyOneNextNumber)
{
    shownView();
    focusEditor();
    QTest::keyClicks(view->editor(), QStringLiteral("1. milk"));
    QTest::keyClick(view->editor(), Qt::Key_Return);
    // Gives delayed work time to run before the text is compared. A second number added late, for
    // instance by a composer and an editor that both continue the list, would show up in the exact
    // comparison.
    timers.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(composer->inputText(), QStringLiteral("1. milk\n2. "));
    EXPECT_EQ(view->editor()->markdownText(), QStringLiteral("1. milk\n2. "));
    QTest::keyClicks(view->editor(), QStringLiteral("eggs"));
    EXPECT_EQ(composer->inputText(), QStringLiteral("1. milk\n2. eggs")) << "the caret stays at the end";
}

TEST_F(ComposerToolbarViewTest, CtrlReturnInTheEditorSendsOnceWithoutALineBreak)
{
    shownView();
    focusEditor();
    QTest::keyClicks(view->editor(), QStringLiteral("hello"));
    EXPECT_TRUE(toolbar().sendButton()->isReady());
    // Two presses in a row, with nothing settled in between. The body must be exactly "hello", so
    // Ctrl+Return may not also act as a plain Return and leave a line break in the memo.
    QTest::keyClick(view->editor(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(view->editor(), Qt::Key_Return, Qt::ControlModifier);
    settleComposer();
    // Moves the timers on and settles once more, so that a second send that was merely put off
    // would have reached the disk as memo 2 before the checks look for it.
    timers.advance(1s);
    settleComposer();

    const std::optional<Memo> written = onDisk(clock.now().date(), 1);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->body, QStringLiteral("hello"));
    EXPECT_FALSE(onDisk(clock.now().date(), 2).has_value()) << "the second press came while the first ran";
    EXPECT_EQ(view->editor()->markdownText(), QString());
    EXPECT_FALSE(toolbar().sendButton()->isReady());
    EXPECT_TRUE(view->placeholder()->isVisibleTo(&window));
}

TEST_F(ComposerToolbarViewTest, PlaceholderAndCharacterCountFollowTheText)
{
    shownView();
    // The rows draw nothing of their own over the composer's raised background.
    const QRect rows(view->rowsArea()->mapTo(view, QPoint()), view->rowsArea()->size());
    // Samples a pixel in the middle of the area's width, one row above its last, because
    // QRect::bottom() is the last row inside the rectangle. A background or line drawn by the rows
    // would show there as another colour.
    EXPECT_EQ(view->grab().toImage().pixelColor(rows.center().x(), rows.bottom() - 1),
              DS::Colors::elevatedBackground());
    EXPECT_TRUE(view->placeholder()->isVisibleTo(&window));
    EXPECT_EQ(view->placeholder()->text(), QStringLiteral("写下此刻，或者从一张照片开始"));
    EXPECT_FALSE(toolbar().charCountLabel()->isVisibleTo(&window));
    composer->setInputText(QStringLiteral("a"));
    // The count waits for this delay after a change of the text, so the timers must pass it and
    // the result must settle before the label is read.
    timers.advance(ComposerModel::charCountDelay);
    settleComposer();
    EXPECT_FALSE(view->placeholder()->isVisibleTo(&window));
    EXPECT_TRUE(toolbar().charCountLabel()->isVisibleTo(&window));
    EXPECT_EQ(toolbar().charCountLabel()->text(), QStringLiteral("1 字"));
}

// At the composer's least width the count and the save state show whole beside every control
// the toolbar can hold (the AI button, a recording of hours), and none of it changes that
// width: the window never grows by itself.
TEST_F(ComposerToolbarViewTest, TheCountAndTheSaveStateShowWholeAtTheLeastWidth)
{
    // Starts from default settings, so the least width is measured before the key that brings the
    // AI button is there. The toolbar has to reserve room for that button already, or its minimum
    // would grow when it appears.
    model->setAiConfig(AIConfig());
    shownView();
    const int least = toolbar().minimumSizeHint().width();
    view->resize(view->minimumSizeHint().width(), view->height());
    // A changed size hint is passed up from child to parent by posted LayoutRequest events, and
    // handling one can post the next. Several passes let the change get from a label through the
    // toolbar to the view before widths are read.
    const auto laidOut = [] {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    const auto counted = [&](const QString &text) {
        composer->setInputText(text);
        timers.advance(ComposerModel::charCountDelay);
        settleView();
    };
    // The steps build on one another and their order matters: the last one checks the toolbar with
    // the saved state, the six-digit count, the AI button and the recording all there together.
    const struct {
        const char *name;
        std::function<void()> change;
        QString count;
    } steps[] = {
        {"a memo saved and a text typed",
         [&] {
             composer->setInputText(QStringLiteral("今天"));
             composer->submitMemo();
             settleView();
             // Two Latin words count as one each and so does each ideograph, so "hello world 你好"
             // is 2 + 2 = 4. Spaces add nothing.
             counted(QStringLiteral("hello world 你好"));
         },
         QStringLiteral("4 字")},
        {"a count of six digits",
         [&] {
             // 123,456 ideographs, a hundred a line.
             QStringList lines(1234, QString(100, QChar(0x5B57)));
             // The 1,234 full lines give 123,400 and this last one 56, in all 123,456. The line
             // breaks that join() puts between them are not counted.
             lines.append(QString(56, QChar(0x5B57)));
             counted(lines.join(u'\n'));
         },
         QStringLiteral("123456 字")},
        {"the AI button",
         [&] {
             AIConfig ai;
             ai.apiKey = QStringLiteral("key");
             model->setAiConfig(ai);
         },
         QStringLiteral("123456 字")},
        {"a recording of ten hours",
         [&] {
             // 36,059 seconds are 600 minutes and 59 seconds, shown as "600:59" because the
             // minutes are not carried over into hours. The value is set before the recording
             // starts, so the label is at its widest when the layout is checked.
             recorder->seconds = 10 * 3600 + 59;
             recorder->setRecording(true);
         },
         QStringLiteral("123456 字")},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        laidOut();
        EXPECT_EQ(toolbar().minimumSizeHint().width(), least);
        EXPECT_EQ(toolbar().width(), least);
        EXPECT_TRUE(toolbar().charCountLabel()->isVisibleTo(&window));
        EXPECT_EQ(toolbar().charCountLabel()->text(), step.count);
        EXPECT_TRUE(toolbar().saveStatus()->isVisibleTo(&window));
        EXPECT_TRUE(toolbar().saveStatus()->text().startsWith(QStringLiteral("已保存 ")));
        // Every control whole, one beside the other, inside the row.
        int right = -1;
        // Walks the layout from left to right and remembers the last pixel of the control before.
        // QRect::right() is x + width - 1, so a control at 0 that is 20 wide ends at 19 and the
        // next must start at 20 or later. Starting from -1 lets the first control sit at 0.
        for (int i = 0; i < toolbar().layout()->count(); ++i) {
            QWidget *control = toolbar().layout()->itemAt(i)->widget();
            // Spacers in a layout have no widget, and hidden controls take no room, so neither has
            // a place to compare.
            if (!control || !control->isVisibleTo(&window))
                continue;
            const char *name = control->metaObject()->className();
            EXPECT_GE(control->width(), control->sizeHint().width()) << name;
            EXPECT_GT(control->x(), right) << name;
            right = control->geometry().right();
        }
        EXPECT_LT(right, toolbar().width());
    }
    EXPECT_TRUE(toolbar().aiButton()->isVisibleTo(&window));
    EXPECT_EQ(toolbar().recordButton()->text(), QStringLiteral("600:59"));
}

// A long memo taken into the composer, or a long draft restored, goes in with the caret at its
// end, and the end is still in view once the text is styled and laid out.
TEST_F(ComposerToolbarViewTest, ALongTextPutInKeepsItsEndInView)
{
    QStringList lines;
    // The bold text and the 30px spans make the lines taller once they are styled. Heights above
    // the caret then change after the text went in, which is what could push its end out of view.
    for (int i = 1; i <= 500; ++i)
        lines.append(QStringLiteral("第%1行 **加粗** <span style=\"font-size:30px\">大一号的字</span>").arg(i));
    const QString text = lines.join(u'\n');
    // The text has to be longer than this limit, so that its styling is work for the executor and
    // is still pending when the end is first checked. A shorter text would leave the second half
    // of the test with nothing to wait for.
    ASSERT_GT(text.size(), LiveMarkdownHighlighter::backgroundStylingLength);
    const struct {
        const char *name;
        std::function<void()> putIn;
    } cases[] = {
        {"a draft restored",
         [&] {
             DraftStore::QuickInputDraft draft;
             draft.text = text;
             draft.selectedDate = today.startOfDay();
             draft.updatedAt = QDateTime(today, QTime(8, 0));
             model->draftStore().saveQuickInputDraft(draft);
             composer->restoreQuickInputDraftIfNeeded();
             settleComposer();
             timers.advance(0ms);
         }},
        {"a memo taken for editing", [&] { editInComposer(put(today, 1, text), today); }},
    };
    // Declared outside the loop and captured by reference, since remake() gives each case a new
    // editor and the helpers below must act on the current one.
    QuickInputTextView *editor = nullptr;
    // Painting lays out the lines it draws; their moves reach the view on the next turn.
    const auto painted = [&] {
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
    };
    const auto endShown = [&] { return editor->viewport()->rect().contains(editor->cursorRect()); };
    const auto styled = [&] {
        // static_cast checks nothing at run time, so this relies on the editor's document using
        // this very layout class. If the editor is given another layout, this line has to change
        // with it.
        const auto *layout = static_cast<const LiveMarkdownDocumentLayout *>(editor->document()->documentLayout());
        // Each turn runs the queued styling, delivers its results and paints, which lays out more
        // lines. The limit of 2000 turns keeps a styling that does not finish from hanging the
        // test; the assertions after the loop then report it.
        for (int turn = 0; turn < 2000 && (editor->isStylingPending() || !layout->isLaidOut()); ++turn) {
            pool.runAll();
            QCoreApplication::processEvents();
            editor->viewport()->repaint();
        }
        ASSERT_FALSE(editor->isStylingPending());
        ASSERT_TRUE(layout->isLaidOut());
        painted();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        remake(seams());
        editor = view->editor();
        // Comes before the text is put in, so its styling is queued on the pool and waits for
        // runAll(). That is what lets the test look at the view both before and after the styling.
        editor->setStylingExecutor(&pool);
        c.putIn();
        ASSERT_EQ(editor->markdownText(), text);
        painted();
        EXPECT_TRUE(endShown()) << "put in";
        styled();
        EXPECT_EQ(editor->textCursor().position(), text.size());
        EXPECT_TRUE(endShown()) << "styled and laid out";

        // Put in again and scrolled up while it is styled: the reader stays where they went.
        composer->setInputText(text + QStringLiteral("\n再来一次"));
        painted();
        // The angle is in eighths of a degree, 120 for one notch of a common wheel, so 1200 is ten
        // notches; a positive value scrolls up. The assertion after it confirms that the end
        // really left the view.
        QWheelEvent up(QPointF(10, 10), editor->viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 1200),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(editor->viewport(), &up);
        ASSERT_FALSE(endShown());
        styled();
        // Styling still has to keep the end in view for a writer who stays there, but not for one
        // who has scrolled away. Without that distinction the view would jump back to the caret
        // while someone reads further up.
        EXPECT_FALSE(endShown()) << "scrolled up";
    }
}

TEST_F(ComposerToolbarViewTest, BoldTogglesThePlaceholderAndUndoRestoresTheText)
{
    shownView();
    focusEditor();
    composer->setInputText(QStringLiteral("x "));
    toolbar().boldButton()->click();
    EXPECT_EQ(composer->inputText(), QStringLiteral("x **加粗文字**"));
    // "x **" is 4 characters, so the placeholder starts at 4 and is 4 long. It is selected without
    // its asterisks, so typing replaces just the words and a second press finds itself inside
    // bold.
    EXPECT_EQ(view->editor()->selectedRange(), (TextRange{4, 4}));
    EXPECT_EQ(toolbar().boldButton()->currentAppearance().foreground, DS::Colors::accent()) << "caret inside bold";

    toolbar().boldButton()->click();
    EXPECT_EQ(composer->inputText(), QStringLiteral("x 加粗文字"));
    // The two asterisks in front are gone, so the same four characters now start at 2 and stay
    // selected. The undo that follows takes back this second press alone, not both.
    EXPECT_EQ(view->editor()->selectedRange(), (TextRange{2, 4}));

    toolbar().undoButton()->click();
    EXPECT_EQ(composer->inputText(), QStringLiteral("x **加粗文字**"));
    EXPECT_EQ(view->editor()->markdownText(), composer->inputText());
}

TEST_F(ComposerToolbarViewTest, FontSizePanelStartsAtTheBodySizeAndWrapsTheSelection)
{
    shownView();
    view->setBodyFontSize(14);
    composer->setInputText(QStringLiteral("word"));
    view->editor()->setSelectedRange({0, 4});
    toolbar().fontSizeButton()->click();
    ComposerFontSizePopover *panel = toolbar().fontSizePopover();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->value(), 14);
    EXPECT_EQ(panel->valueText(), QStringLiteral("14px"));
    EXPECT_EQ(panel->slider()->minimum(), 12);
    EXPECT_EQ(panel->slider()->maximum(), 32);
    // Moving the slider changes the number shown in the panel, while the text waits for the apply
    // button. Trying out sizes therefore leaves the text and its undo history alone.
    panel->slider()->setValue(18);
    EXPECT_EQ(composer->inputText(), QStringLiteral("word")) << "the slider alone changes nothing";
    panel->applyButton()->click();
    EXPECT_EQ(composer->inputText(), QStringLiteral("<span style=\"font-size:18px\">word</span>"));
    EXPECT_FALSE(panel->isVisible());
}

// The toolbar's popovers are windows of their own: rounded, and opaque wherever the window
// system shows them, so a desktop without a compositor draws no black corners.
TEST_F(ComposerToolbarViewTest, ThePopoversAreRoundedWithoutSeeThroughPixels)
{
    shownView();
    struct Popover {
        const char *what;
        std::function<QWidget *()> open;
    };
    // Each entry clicks its button and then asks for the popover, so the pointer is read when the
    // popover has been opened. The loop closes it again before the next one opens.
    const Popover popovers[] = {
        {"字号",
         [this]() -> QWidget * {
             toolbar().fontSizeButton()->click();
             return toolbar().fontSizePopover();
         }},
        {"Markdown 速查表",
         [this]() -> QWidget * {
             toolbar().cheatsheetButton()->click();
             return toolbar().cheatsheetPopover();
         }},
    };
    for (const Popover &popover : popovers) {
        QWidget *shown = popover.open();
        ASSERT_TRUE(shown && shown->isVisible()) << popover.what;
        RoundedWindows::check(*shown, popover.what);
        shown->close();
    }
}

TEST_F(ComposerToolbarViewTest, CheatsheetExampleGoesInAtTheCaretAndTheSheetStaysOpen)
{
    shownView();
    composer->setInputText(QStringLiteral("ab"));
    // A length of 0 is a caret, here between a and b. An example added at the end, or one that
    // replaced the text, would not give "a", the snippet, "b".
    view->editor()->setSelectedRange({1, 0});
    toolbar().cheatsheetButton()->click();
    ASSERT_TRUE(toolbar().isCheatsheetShown());
    EXPECT_TRUE(toolbar().cheatsheetButton()->isChecked());
    const auto examples = toolbar().cheatsheetPopover()->findChildren<CheatsheetExampleButton *>();
    ASSERT_FALSE(examples.isEmpty());
    const QString snippet = examples.first()->example().snippet;
    examples.first()->click();
    EXPECT_EQ(composer->inputText(), QStringLiteral("a") + snippet + QStringLiteral("b"));
    EXPECT_TRUE(toolbar().isCheatsheetShown());
    // The popover is closed directly and not through its button, as a click elsewhere might do it.
    // The button must still come out unchecked, so its state has to follow the popover.
    toolbar().cheatsheetPopover()->close();
    EXPECT_FALSE(toolbar().cheatsheetButton()->isChecked());
}

// Low on the screen the cheatsheet fits neither below its button nor above it: it opens on the
// side with more room, wholly on the screen and clear of its button, and its content scrolls
// from its title to its last example.
TEST_F(ComposerToolbarViewTest, TheCheatsheetOfALowComposerLiesOnTheScreenAndScrolls)
{
    window.move(40, 160);
    shownView();
    QAbstractButton *button = toolbar().cheatsheetButton();
    button->click();
    ComposerPopover *popover = toolbar().cheatsheetPopover();
    ASSERT_TRUE(popover && popover->isVisible());
    auto *sheet = popover->findChild<MarkdownCheatsheet *>();
    ASSERT_NE(sheet, nullptr);

    const QRect screen = button->screen()->availableGeometry();
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    // Makes sure the screen is low enough for the test to mean something: the sheet must be taller
    // than the larger of the two sides. With a screen from 0 to 799 and a button from 500 to 529,
    // there are 270 pixels below and 500 above, so it would need more than 500.
    ASSERT_GT(sheet->height(), std::max(screen.bottom() - anchor.bottom(), anchor.top() - screen.top()))
        << "it fits on neither side";
    const QRect shown = popover->frameGeometry();
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height();
    EXPECT_FALSE(shown.intersects(anchor));

    auto *body = popover->findChild<DSPopupBody *>();
    ASSERT_NE(body, nullptr);
    QScrollBar *bar = body->verticalScrollBar();
    QCoreApplication::processEvents(); // a scroll area shows its bars on its next turn
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(body->horizontalScrollBar()->isVisible()) << "its whole width shows";
    // Scrolled to the top, the sheet starts at the popover's upper edge. Scrolled to the maximum,
    // its lower edge must meet the popover's height exactly: a larger value would leave the last
    // example cut off, a smaller one an empty strip below it.
    EXPECT_EQ(sheet->mapTo(popover, QPoint(0, 0)).y(), 0) << "it opens at its title";
    bar->setValue(bar->maximum());
    EXPECT_EQ(sheet->mapTo(popover, QPoint(0, sheet->height())).y(), popover->height()) << "it scrolls to its end";
    popover->close();
}

TEST_F(ComposerToolbarViewTest, FocusButtonTogglesTheModeAndKeepsTheEditorFocused)
{
    shownView();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(toolbar().focusButton()->toolTip(), QStringLiteral("专注输入"));
    toolbar().focusButton()->click();
    EXPECT_TRUE(composer->isFocusWritingMode());
    EXPECT_EQ(toolbar().focusButton()->toolTip(), QStringLiteral("显示时间线"));
    // In focus writing the editor has no height of its own to keep, so the optional is empty and
    // the divider that would set one is hidden. Leaving the mode brings the divider back and, once
    // the loop has had a turn, the focus is in the editor.
    EXPECT_FALSE(view->editorHeight().has_value());
    EXPECT_FALSE(view->divider()->isVisibleTo(&window));
    toolbar().focusButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(composer->isFocusWritingMode());
    EXPECT_TRUE(view->divider()->isVisibleTo(&window));
    EXPECT_TRUE(view->editor()->hasFocus());
}

// A click on any toolbar button leaves the keyboard with the editor: the next keys the
// user types land in the text, not on the button.
TEST_F(ComposerToolbarViewTest, KeysTypedAfterAToolbarClickReachTheEditor)
{
    shownView();
    // The pointers are gathered once and stay good, because this test does not call remake(). The
    // focus goes back to the editor before each click, so a button that takes the keyboard is
    // caught under its own name.
    const QList<std::pair<const char *, QWidget *>> buttons{
        {"undo", toolbar().undoButton()},     {"redo", toolbar().redoButton()},
        {"bold", toolbar().boldButton()},     {"video diary", toolbar().videoDiaryButton()},
        {"attach", toolbar().attachButton()}, {"focus writing", toolbar().focusButton()},
    };
    int typed = 0;
    for (const auto &[name, button] : buttons) {
        focusEditor();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->editor()->hasFocus()) << name;
        const QString key = QString::number(++typed);
        // With no widget named, Qt Test sends the keys to whatever has the keyboard, normally the
        // focus widget. Naming the editor here would make the text check pass even if the button
        // had kept the focus.
        QTest::keyClicks(nullptr, key);
        EXPECT_TRUE(composer->inputText().contains(key)) << name << ": " << composer->inputText().toStdString();
    }
}

TEST_F(ComposerToolbarViewTest, HelpTextsNameTheKeysOfThisDesktop)
{
    shownView();
    // The keys are compared as part of the whole help text, so a change of a shortcut or of the
    // wording has to be made here as well.
    EXPECT_EQ(toolbar().undoButton()->toolTip(), QStringLiteral("撤销 Ctrl+Z"));
    EXPECT_EQ(toolbar().redoButton()->toolTip(), QStringLiteral("重做 Shift+Ctrl+Z"));
    EXPECT_EQ(toolbar().boldButton()->toolTip(), QStringLiteral("粗体 Ctrl+B（再按一次取消）"));
    EXPECT_EQ(toolbar().cheatsheetButton()->toolTip(),
              QStringLiteral("Markdown 速查表（Ctrl+B 加粗、Ctrl+I 斜体、Ctrl+K 链接、Alt+Ctrl+1/2/3 标题）"));
    EXPECT_EQ(toolbar().sendButton()->accessibleName(), QStringLiteral("zavelo.send"));
}

TEST_F(ComposerToolbarViewTest, EditBannerNamesTheMemoAndItsCancelEmptiesTheComposer)
{
    const QDate day(2026, 5, 26);
    const Memo memo = put(day, 3, QStringLiteral("旧的内容"));
    shownView();
    ASSERT_TRUE(editInComposer(memo, day));
    settleComposer();
    ASSERT_TRUE(view->editBanner()->isVisibleTo(&window));
    // The banner pads the memo's number to three digits, so memo 3 reads 003.
    EXPECT_EQ(view->editBanner()->text(), QStringLiteral("正在编辑 2026-05-26 第 003 条"));
    EXPECT_EQ(view->editor()->markdownText(), QStringLiteral("旧的内容"));
    view->editBanner()->cancelButton()->click();
    settleComposer();
    EXPECT_FALSE(view->editBanner()->isVisibleTo(&window));
    EXPECT_EQ(view->editor()->markdownText(), QString());
    // Cancelling clears the composer and leaves the memo alone: the file still holds its old text,
    // although the editor that showed it is now empty.
    EXPECT_EQ(onDisk(day, 3)->body, QStringLiteral("旧的内容"));
}

TEST_F(ComposerToolbarViewTest, EditorHeightFollowsTheTextUntilTheDividerSetsIt)
{
    ManualAnimationClock motion;
    shownView();
    view->setBodyFontSize(14);
    EXPECT_EQ(view->editor()->height(), 76);
    composer->setInputText(QStringLiteral("\n\n"));
    // Three blank lines take 100, up from 76 for an empty text. One letter on the last of them
    // adds no line but makes the text more than blank, and the height goes to 210 at once.
    EXPECT_EQ(view->editor()->height(), 100);
    composer->setInputText(QStringLiteral("\n\na"));
    EXPECT_EQ(view->editor()->height(), 210) << "half of 420";

    ComposerResizeDivider *divider = view->divider();
    const QPoint middle = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, {}, middle);
    // Built by hand to describe a drag in full: a move names no button as its cause but reports
    // the left one as held. The three positions are the same point seen from the divider, from its
    // window and from the screen.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(0, -400)),
                     QPointF(divider->mapTo(divider->window(), middle + QPoint(0, -400))),
                     QPointF(divider->mapToGlobal(middle + QPoint(0, -400))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(divider, &move);
    // 400 pixels up would ask for far less than the editor's least height, so the drag stops at 76
    // and the preview says so before the button is let go.
    EXPECT_EQ(divider->preview()->badgeText(), QStringLiteral("最小"));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, middle + QPoint(0, -400));
    // The chosen height is stored on release, while the editor moves from 210 to it by an
    // animation. That is why this can be checked at once and the editor's own height only after
    // the clock has moved.
    EXPECT_EQ(view->customInputHeight(), std::optional<double>(76));
    motion.advance(std::chrono::milliseconds(180)); // the editor eases to the dragged height
    EXPECT_EQ(view->editor()->height(), 76);
    // By its lines this text would ask for more than 76. Once a height has been dragged, the text
    // no longer has a say in it.
    composer->setInputText(QStringLiteral("a much longer text\n\n\n\n"));
    EXPECT_EQ(view->editor()->height(), 76) << "the dragged height stays";
}

// A window laid out as the main one: the composer over a feed that keeps some room. Rows
// appearing in a tall composer take their room from the editor, never from the window.
TEST_F(ComposerToolbarViewTest, RowsAppearingInATallComposerNeverResizeTheWindow)
{
    // Declared before the window, so it is destroyed after the window and the view in it, and the
    // view's animations do not outlive the clock that drives them.
    ManualAnimationClock motion;
    // A change reaches the window through a few layout passes, one turn of the loop each.
    const auto laidOut = [] {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
    };
    // Builds a window and a second view on the fixture's composer instead of using shownView(),
    // because the question is what the window does when a feed shares it. Both widgets become
    // children of this window through its layout and are deleted with it.
    QWidget top;
    auto *column = new QVBoxLayout(&top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ComposerView::Setup setup;
    setup.executor = &pool;
    setup.clock = clock.clock();
    auto *composerView = new ComposerView(*composer, setup);
    column->addWidget(composerView);
    auto *feed = new QWidget;
    // The window is 800 high. An editor of 640 and the feed's minimum of 80 leave 80 for the rest
    // of the composer, so new rows find little or no spare room; unless the editor gives way, the
    // layout's minimum would push the window taller.
    feed->setMinimumHeight(80);
    column->addWidget(feed, 1);
    top.resize(720, 800);
    composerView->setContainerHeight(800);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    // The tallest height a drag gives: 0.8 of the container.
    Q_EMIT composerView->divider()->heightCommitted(640);
    motion.advance(std::chrono::milliseconds(180));
    laidOut();
    ASSERT_EQ(top.size(), QSize(720, 800));
    EXPECT_EQ(composerView->editor()->height(), 640);

    // Brings up two rows together, the recording bar and the error line. The editor must then be
    // lower than 640 while the feed keeps its 80 and the window its size.
    recorder->setRecording(true);
    composer->setAiError(QStringLiteral("录音出了点问题"));
    motion.advance(std::chrono::milliseconds(300));
    laidOut();
    EXPECT_TRUE(composerView->recordingBar()->isVisible());
    EXPECT_EQ(top.size(), QSize(720, 800));
    EXPECT_LT(composerView->editor()->height(), 640);
    EXPECT_GE(feed->height(), 80);

    // The dragged 640 is still the height wanted while the rows squeeze the editor. If the smaller
    // height had been stored in its place, the editor would stay low after the rows are gone.
    recorder->setRecording(false);
    composer->setAiError(std::nullopt);
    motion.advance(std::chrono::milliseconds(300));
    laidOut();
    EXPECT_EQ(top.size(), QSize(720, 800));
    EXPECT_EQ(composerView->editor()->height(), 640) << "the editor takes its room back";
}

} // namespace
