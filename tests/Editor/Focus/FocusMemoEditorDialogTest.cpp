/*
 * Drives the focus editor's dialog as a user would, with keys, clicks, pastes and drops, and
 * checks what reaches the text, the disk and the keyboard focus. A typical test stores a memo with
 * put, opens it with show, acts on the dialog, then reads the model through shown() and the
 * fixture's records of saves, closes and quits. Those records run on when a second memo is shown,
 * so tests that need a fresh count set it back themselves. Timers move when a test advances them,
 * and work done in the background has to be waited for before its result is read.
 */
#include "Core/Concurrency/Background.h"
#include "Core/Storage/AttachmentManager.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/DayFeed/ComposerFontSizePopover.h"
#include "Editor/DayFeed/MarkdownCheatsheetButton.h"
#include "Editor/Focus/FocusAttachmentGrid.h"
#include "Editor/Focus/FocusDialogFixture.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusInspector.h"
#include "Editor/Focus/FocusLinkRow.h"
#include "Editor/Focus/FocusLinkSection.h"
#include "Editor/Focus/FocusRecordingCard.h"
#include "Editor/Focus/FocusRoundButton.h"
#include "Editor/Focus/FocusTagChip.h"
#include "Editor/Focus/FocusTagSection.h"
#include "Editor/MarkdownViews/CheatsheetExampleButton.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Editor/Sharing/MemoShareCard.h"
#include "Editor/TextViews/PastedImageReader.h"
#include "support/ClickedButtons.h"
#include "support/EmptyOffers.h"
#include "support/FieldOwnedButtons.h"
#include "support/SelfTurningButtons.h"
#include "support/SpecialFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Compares the whole visible label, so the text passed must be exactly what the question shows;
// callers click the result directly.
QAbstractButton *buttonOf(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// Escape has two ways out: with no edits it closes without a question, and with edits it waits for
// the answer. Both answers are tried on the same edited memo, "继续编辑" first, since "放弃修改" ends the
// dialog.
TEST_F(FocusDialogTest, EscapeLeavesAtOnceWithoutEditsAndAsksFirstWithThem)
{
    const Memo untouched = put(today, 1, u("正文"));
    show(untouched);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dialog->discardQuestion(), nullptr);
    EXPECT_TRUE(draftFiles().isEmpty());

    const Memo edited = put(today, 2, u("正文"));
    show(edited);
    // The first half already counted one close, which would hide a wrong one here.
    closes = 0;
    typeInEditor(QStringLiteral("x"));
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QMessageBox *question = dialog->discardQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), u("有未保存的修改，确定放弃？"));
    buttonOf(question, u("继续编辑"))->click();
    // Lets queued events run first, so that a close posted by the button would be counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(dialog->isVisible());
    // The letter stands before the text because the caret of a newly opened memo is at its start.
    EXPECT_EQ(shown().bodyText(), u("x正文"));

    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    ASSERT_NE(dialog->discardQuestion(), nullptr);
    buttonOf(dialog->discardQuestion(), u("放弃修改"))->click();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(dialog->isVisible());
    // A discarded edit leaves no draft behind, unlike the window's own close, which keeps one.
    EXPECT_TRUE(draftFiles().isEmpty());
}

// The editor blocks the main window's menu while it is open; Ctrl+Q still quits, after the
// same question Escape asks when something is unsaved.
TEST_F(FocusDialogTest, CtrlQQuitsAtOnceWithoutEditsAndAsksFirstWithThem)
{
    const Memo untouched = put(today, 1, u("正文"));
    show(untouched);
    QTest::keyClick(dialog.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(dialog->discardQuestion(), nullptr);

    const Memo edited = put(today, 2, u("正文"));
    show(edited);
    quits = 0;
    closes = 0;
    typeInEditor(QStringLiteral("x"));
    QTest::keyClick(dialog.get(), Qt::Key_Q, Qt::ControlModifier);
    QMessageBox *question = dialog->discardQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), u("有未保存的修改，确定放弃？"));
    // The quit waits for the answer: asking alone must not count as quitting.
    EXPECT_EQ(quits, 0);
    buttonOf(question, u("继续编辑"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(dialog->isVisible());

    // The editor takes the keys back from the question.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_NE(dialog->discardQuestion(), nullptr);
    buttonOf(dialog->discardQuestion(), u("放弃修改"))->click();
    // Quitting from the editor also closes it, so one shortcut raises both counts by one.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(draftFiles().isEmpty());
}

// Covers the time between asking for a save and its end. The save stays pending until
// finishDialogSave, which lets the test act on the dialog in between.
TEST_F(FocusDialogTest, CtrlReturnTwiceSavesOnceAndTheDialogStaysUntilTheSaveEnds)
{
    const Memo memo = put(today, 1, QString());
    show(memo);
    typeInEditor(QStringLiteral("new body"));
    QTest::keyClick(dialog.get(), Qt::Key_Return, Qt::ControlModifier);
    // The second press comes while the first save is still running and must start nothing.
    QTest::keyClick(dialog.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(saves.size(), 1);
    EXPECT_EQ(textView()->markdownText(), QStringLiteral("new body")) << "no line added by the shortcut";
    ASSERT_TRUE(shown().isSaving());
    EXPECT_FALSE(dialog->pane()->isEnabled());
    // A close asked for now is refused, so the dialog is still there to show the outcome of the
    // save.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "no closing while saving";

    // Everything about the running save has to be checked before this call, because a successful
    // save closes the dialog.
    finishDialogSave();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("new body"));
    EXPECT_TRUE(draftFiles().isEmpty());
}

// The editor's buttons that turn off while their work runs, pressed by mouse and Space:
// "保存" (its save refused, the memo having changed elsewhere). The letters, blanks and
// Returns typed meanwhile change no text, tag or link and save nothing; the focus stays in
// the button's place, Tab goes on from there, and "保存" has the focus back once its save
// has failed.
TEST_F(FocusDialogTest, EveryButtonThatTurnsItselfOffKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    // Doubles as the memo's number, so each opening works on a memo of its own.
    int opened = 0;
    // Takes a function and not a button, because the button belongs to a dialog that does not
    // exist until show has run. The outer call builds the row's opener; the inner one runs when
    // the check asks for it.
    const auto open = [&](std::function<QAbstractButton *(FocusMemoEditorDialog &)> button) {
        return [&, button]() -> QAbstractButton * {
            const Memo memo = put(today, ++opened, u("原文"));
            show(memo);
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            return button(*dialog);
        };
    };
    // Joins what stray keys could change into one string for comparison. After typing "edited"
    // into "原文" with no tags it reads "edited原文||0|0|shown": text, tags, saves, closes, and
    // whether the dialog is up.
    const auto state = [&] {
        return (textView()->markdownText() + QLatin1Char('|') + shown().tags().join(QLatin1Char(',')) + QLatin1Char('|')
                + QString::number(saves.size()) + QLatin1Char('|') + QString::number(closes)
                + (dialog->isVisible() ? "|shown" : "|closed"))
            .toStdString();
    };
    const Row rows[] = {
        {.what = "保存, refused",
         .open = open([&](FocusMemoEditorDialog &shownDialog) {
             typeInEditor(u("edited"));
             // The order makes the save fail: the dialog opened on the old text and was edited,
             // then the memo on disk gets another body. The save that follows brings a baseline
             // that no longer matches the disk.
             Memo outside = *onDisk(today, opened);
             outside.body = u("别处的修改");
             put(today, outside);
             return shownDialog.toolbar()->saveButton();
         }),
         .steps = {[&] { finishDialogSave(); }}},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, state);
}

// The card's "更多操作" → "编辑" on a memo with text opens the editor to read, its editing
// buttons off: its first focus is the page, where letters, blanks and Returns share, save and
// switch nothing (left to Qt it went to the share button, and the first Space opened the share
// card), and Tab goes on from there.
TEST_F(FocusDialogTest, OpenedToReadTheFirstFocusTakesNoKey)
{
    // Owns the card and, through it, the editor it opens. Replacing it on the next opening deletes
    // the previous ones together, so the raw card pointer must be set again right after.
    std::unique_ptr<QWidget> feed;
    MemoCardView *card = nullptr;
    int opened = 0;
    // Looked up anew each time, because the editor comes into being only after the menu's action
    // and goes with the feed.
    const auto openedEditor = [&] { return feed->findChild<FocusMemoEditorDialog *>(); };
    const auto state = [&] {
        FocusMemoEditorDialog *shownEditor = openedEditor();
        // Before the editor is open there is no model to read, so a fixed string stands in for its
        // state.
        if (!shownEditor)
            return std::string("no openedEditor");
        return (shownEditor->model().bodyText() + (shownEditor->model().isPreviewMode() ? "|reading|" : "|writing|")
                + (shownEditor->shareCard() ? "sharing|" : "|") + QString::number(saves.size()) + QLatin1Char('|')
                + QString::number(closes))
            .toStdString();
    };
    const SelfTurningButtons::Row edit{
        .what = "更多操作 → 编辑",
        .open =
            [&]() -> QAbstractButton * {
                MemoCardInputs inputs;
                inputs.memo = put(today, ++opened, u("读完了第三章"));
                inputs.date = today;
                inputs.attachmentManager = &model->attachmentManager();
                // Saves started from the card's editor go into the same list as the fixture's own,
                // so a save set off by a stray key shows in the state string.
                inputs.callbacks.onSave = [this](const Memo &memo, const Memo &baseline) {
                    saves.append({memo, baseline});
                    return model->saveMemoAsync(memo, today, baseline);
                };
                feed = std::make_unique<QWidget>();
                auto *column = new QVBoxLayout(feed.get());
                card = new MemoCardView(inputs, feed.get(), timers.scheduler());
                card->setPresenters({FocusMemoEditorDialog::presenter([this] { return environment(); }, {}), {}});
                column->addWidget(card);
                feed->resize(600, 300);
                feed->show();
                feed->activateWindow();
                // Focus can be judged only in an active window, so the row starts once the feed
                // has become one.
                EXPECT_TRUE(QTest::qWaitForWindowActive(feed.get()));
                card->model().pointerMoved(true);
                return card->header()->toolbar()->button(MemoCardAction::more);
            },
        .offWhileRunning = false,
        .confirm =
            [&] {
                QMenu *menu = card->header()->toolbar()->moreMenu();
                // An ASSERT inside a lambda leaves only the lambda; the checks after it in the
                // test still run.
                ASSERT_NE(menu, nullptr);
                ASSERT_EQ(menu->actions().first()->text(), u("编辑"));
                menu->actions().first()->trigger();
                // Triggering the action from code does not close the menu, and an open popup would
                // keep the keyboard from the editor.
                menu->close();
                // Waits for the editor to be the active window and not merely to exist, since the
                // keys sent next depend on it.
                ASSERT_TRUE(QTest::qWaitFor([&] { return openedEditor() && openedEditor()->isActiveWindow(); }, 10000));
                EXPECT_TRUE(openedEditor()->model().isPreviewMode());
            },
        .focusBack = false,
        .opens = true};
    SelfTurningButtons::check(edit, state);
}

// The tag's plus and the link's save belong to their fields: pressed, they leave the focus
// there, and the next tag or link is typed at once.
TEST_F(FocusDialogTest, TheTagAndLinkButtonsLeaveTheFocusInTheirFields)
{
    // Numbers the memos, so the second half opens one without the tag added in the first.
    int opened = 0;
    const auto open = [&] {
        const Memo memo = put(today, ++opened, u("原文"));
        show(memo);
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    };
    // The opener fills the field and hands back the button with the field that has to keep the
    // focus; the shared check does the pressing.
    FieldOwnedButtons::check({.what = "the tag's plus", .open = [&]() -> std::pair<QAbstractButton *, QLineEdit *> {
                                  open();
                                  FocusTagSection *tags = dialog->inspector()->tagSection();
                                  tags->addField()->setFocus();
                                  QTest::keyClicks(tags->addField(), u("book"));
                                  return {tags->addButton(), tags->addField()};
                              }});
    // Exactly one tag: the press took the typed word once, and nothing typed afterwards has become
    // a tag.
    EXPECT_EQ(shown().tags(), QStringList{u("book")});
    FieldOwnedButtons::check({.what = "the link's save", .open = [&]() -> std::pair<QAbstractButton *, QLineEdit *> {
                                  open();
                                  FocusLinkSection *links = dialog->inspector()->linkSection();
                                  // The link field is opened by the plus first, since the focus
                                  // can go only to a field that is showing.
                                  links->addButton()->click();
                                  links->inputField()->setFocus();
                                  QTest::keyClicks(links->inputField(), u("https://example.com/a"));
                                  return {links->saveButton(), links->inputField()};
                              }});
    // The address stands on a line of its own below the old text, added once.
    EXPECT_EQ(textView()->markdownText(), u("原文\nhttps://example.com/a"));
}

// The editor's buttons clicked while the user writes: a tag's cross, the toolbar's bold, the
// recording card's start and, while recording, its pause. Each click presses its button once,
// and the letter, blank and Return typed next go into the text.
TEST_F(FocusDialogTest, AClickLeavesTheKeysInTheText)
{
    using Clicked = std::pair<QAbstractButton *, QWidget *>;
    int opened = 0;
    // The button is fetched last, once the dialog is up and turned to writing; the editing buttons
    // are off while it shows the text to read.
    const auto open = [&](std::function<QAbstractButton *()> button) {
        return [&, button] {
            Memo memo = StorageTestKit::memo(++opened, u("原文"));
            // Two tags, so that removing the first leaves "日记" and shows that the cross took its
            // own tag and no other.
            memo.tags = {u("读书"), u("日记")};
            show(put(today, memo), scriptedEnvironment());
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            // Opened to read: the user turns to writing.
            shown().setPreviewMode(false);
            return Clicked(button(), textView());
        };
    };
    const ClickedButtons::Row rows[] = {
        {.what = "a tag's cross",
         .open = open([&] { return dialog->inspector()->tagSection()->chips().first()->removeButton(); }),
         .settle = [&] { EXPECT_EQ(shown().tags(), QStringList{u("日记")}); }},
        {.what = "加粗", .open = open([&] { return dialog->toolbar()->boldButton(); })},
        {.what = "开始录音",
         .open = open([&] { return dialog->inspector()->recordingCard()->startButton(); }),
         .settle = [&] { EXPECT_EQ(scripted->starts, 1); }},
        {.what = "the recording's pause", .open = open([&] {
                                              // Puts the scripted recorder into recording before
                                              // the pause button is fetched, so no real recording
                                              // is needed.
                                              scripted->set(true, false, false);
                                              return dialog->inspector()->recordingCard()->pauseButton();
                                          })},
    };
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
}

// The link section's buttons that open its field, pressed by the mouse or, once Tab reached
// them, by Space or Return: the plus, a link's pencil and its menu's "修改链接" give the focus
// to the field they opened, and the address typed at once lands there.
TEST_F(FocusDialogTest, AButtonThatOpensTheLinkFieldPutsTheFocusInIt)
{
    int opened = 0;
    const auto links = [&] { return dialog->inspector()->linkSection(); };
    // Each opening gives a new memo whose text already holds one link, so the section has a row
    // with a pencil and a menu.
    const auto open = [&] {
        show(put(today, ++opened, u("见 https://example.com/a")));
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        shown().setPreviewMode(false);
        // The row for the link comes from scheduled work, so the hand-driven clock has to move
        // before the rows are read.
        timers.advance(1s);
        EXPECT_EQ(links()->rows().size(), 1);
        // The focus starts in the text, so finding it in the link field later proves that the
        // button moved it there.
        textView()->setFocus(Qt::OtherFocusReason);
    };
    struct Case {
        const char *what;
        std::function<QAbstractButton *()> button;
        QString before; // what the field shows once opened
    };
    const QString address = QStringLiteral("https://example.com/a");
    const Case cases[] = {
        {"the plus", [&] { return static_cast<QAbstractButton *>(links()->addButton()); }, QString()},
        {"a link's pencil", [&] { return static_cast<QAbstractButton *>(links()->rows().first()->editButton()); },
         address},
    };
    for (const Case &c : cases) {
        for (const auto &[name, way] : ButtonPress::mouseAndKeys) {
            SCOPED_TRACE(std::string(c.what) + " by " + name);
            open();
            QAbstractButton *button = c.button();
            // A mouse press needs no focus beforehand. For the keyboard ways the button gets it
            // with the Tab reason, as if the user had tabbed there.
            if (way != ButtonPress::Way::mouse)
                button->setFocus(Qt::TabFocusReason);
            ButtonPress::press(*button, way);
            ASSERT_TRUE(links()->inputRow()->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), links()->inputField())
                << ButtonPress::describe(QApplication::focusWidget());
            EXPECT_EQ(links()->inputField()->text(), c.before);
            // The keys go to whatever has the focus and not to the field by name. The address
            // ending in "/a/b" also shows that the caret was at the end and nothing was selected:
            // a selected address would have been replaced.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/b"));
            EXPECT_EQ(links()->inputField()->text(), c.before + QStringLiteral("/b"));
        }
    }
    SCOPED_TRACE("修改链接 of the link's menu");
    open();
    QMenu *menu = links()->rows().first()->contextMenu();
    // The first entry is "修改链接"; triggering it tests the action's own focus handling, apart from
    // any mouse press.
    menu->actions().first()->trigger();
    EXPECT_EQ(QApplication::focusWidget(), links()->inputField()) << ButtonPress::describe(QApplication::focusWidget());
}

// A tag's cross reached by Tab goes with its chip when Space or Return presses it: the focus
// goes on to the chip now in its place, to the one before it when it was the last, and to
// the add field when none is left, where the next tag is typed at once.
TEST_F(FocusDialogTest, ATagsCrossPressedByTheKeyboardLeavesTheFocusToItsNeighbour)
{
    Memo memo = StorageTestKit::memo(1, u("原文"));
    memo.tags = {u("甲"), u("乙"), u("丙")};
    show(put(today, memo));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    FocusTagSection *tags = dialog->inspector()->tagSection();
    // Searches by tag at each call, because removing one changes the chips and a cross kept from
    // before may be gone.
    const auto crossOf = [tags](const QString &tag) -> QWidget * {
        for (FocusTagChip *chip : tags->chips())
            if (chip->tag() == tag)
                return chip->removeButton();
        return nullptr;
    };
    struct Step {
        QString pressed;
        Qt::Key key;
        QStringList left;
        QString heir; // empty: the add field
    };
    // Each step starts from what the last one left. From 甲 乙 丙, removing 乙 brings 丙 into its
    // place; 丙 is then the last, so the focus falls back to 甲; with 甲 gone no chip is left and the
    // add field takes it.
    const Step steps[] = {
        {u("乙"), Qt::Key_Space, {u("甲"), u("丙")}, u("丙")},
        {u("丙"), Qt::Key_Return, {u("甲")}, u("甲")},
        {u("甲"), Qt::Key_Space, {}, QString()},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.pressed.toStdString());
        QWidget *cross = crossOf(step.pressed);
        ASSERT_TRUE(cross);
        // The cross must hold the focus when the key comes, since it is the loss of the focused
        // widget that is tested.
        cross->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cross, step.key);
        EXPECT_EQ(shown().tags(), step.left);
        QWidget *heir = step.heir.isEmpty() ? tags->addField() : crossOf(step.heir);
        EXPECT_EQ(QApplication::focusWidget(), heir) << ButtonPress::describe(QApplication::focusWidget());
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("book"));
    EXPECT_EQ(tags->addField()->text(), QStringLiteral("book"));
}

// Closing without Escape asks nothing, so the typed text has to be kept as a draft. Each way of
// closing gets a memo of its own, so a draft found belongs to that close.
TEST_F(FocusDialogTest, AnyOtherCloseWritesTheDraftAtOnce)
{
    // The window's close button, and the card hiding the dialog.
    const std::function<void(QDialog &)> closers[] = {[](QDialog &d) { d.close(); }, [](QDialog &d) { d.hide(); }};
    int seqNumber = 0;
    for (const auto &closeDialog : closers) {
        const Memo memo = put(today, ++seqNumber, QString());
        show(memo);
        typeInEditor(QStringLiteral("kept"));
        closeDialog(*dialog);
        // Read directly after the close, with no timer moved on: a draft still waiting for its
        // delay would be missing here.
        const auto draft = draftOf(memo);
        ASSERT_TRUE(draft) << seqNumber;
        EXPECT_EQ(draft->bodyText, QStringLiteral("kept"));
        // Such a close is not reported the way leaving by Escape is, so the count stays at zero.
        EXPECT_EQ(closes, 0);
    }
}

// Follows one text through the toolbar and compares the model after each command, since a command
// changes the editor's text and the model has to take it over.
TEST_F(FocusDialogTest, ToolbarCommandsActOnTheTextAndTheModelFollows)
{
    const Memo memo = put(today, 1, QString());
    show(memo);
    FocusEditorToolbar *toolbar = dialog->toolbar();
    typeInEditor(QStringLiteral("ab cd"));
    // The count follows the typing with a delay, so it is read after the clock has moved. "ab cd"
    // counts as 2, one for each run of letters, not 5.
    timers.advance(220ms);
    EXPECT_EQ(toolbar->countLabel()->text(), u("2 字"));

    toolbar->undoButton()->click();
    EXPECT_EQ(shown().bodyText(), textView()->markdownText());
    // How many letters one undo takes back is left open; it is enough that the text changed and
    // that the model agrees with the editor.
    EXPECT_NE(shown().bodyText(), QStringLiteral("ab cd"));
    toolbar->redoButton()->click();
    EXPECT_EQ(shown().bodyText(), QStringLiteral("ab cd"));

    // A range is a start and a length, so {0, 2} covers "ab", and bold puts its marks around just
    // that.
    textView()->setSelectedRange({0, 2});
    toolbar->boldButton()->click();
    EXPECT_EQ(shown().bodyText(), QStringLiteral("**ab** cd"));

    // Two examples in a row, the sheet open all along.
    toolbar->cheatsheetButton()->click();
    ASSERT_TRUE(toolbar->isCheatsheetShown());
    const auto examples = toolbar->cheatsheetPopover()->findChildren<CheatsheetExampleButton *>();
    ASSERT_GE(examples.size(), 2);
    examples[0]->click();
    // The second click comes without reopening the sheet, which shows that the first one left it
    // open and working.
    examples[1]->click();
    EXPECT_TRUE(toolbar->isCheatsheetShown());
    EXPECT_TRUE(shown().bodyText().contains(examples[0]->example().snippet));
    EXPECT_TRUE(shown().bodyText().contains(examples[1]->example().snippet));
}

// Clicked after the writer clicked at the end of the text, even with an earlier selection,
// the toolbar's bold and font size act there, and the letter typed next lands inside them.
TEST_F(FocusDialogTest, ToolbarFormatsActWhereTheCaretWasClicked)
{
    show(put(today, 1, QString()));
    FocusEditorToolbar *toolbar = dialog->toolbar();
    // Clicks 4 pixels inside the right edge at the height of the last line. That lies beyond the
    // text's end, so the caret goes to the end of the line. The check at its close makes sure the
    // click landed there and dropped the selection, because the rest of the test means nothing
    // otherwise.
    const auto clickAtTheEnd = [this] {
        QTextCursor end(textView()->document());
        end.movePosition(QTextCursor::End);
        const QPoint at(textView()->viewport()->width() - 4, textView()->cursorRect(end).center().y());
        QTest::mouseClick(textView()->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(textView()->selectedRange(), (TextRange{textView()->markdownText().size(), 0}));
    };
    typeInEditor(QStringLiteral("ab"));
    textView()->setSelectedRange({0, 2});
    // The selection of "ab" is there to go stale: bold acting on it would wrap "ab" in place of
    // opening marks at the caret.
    clickAtTheEnd();
    QTest::keyClick(textView(), Qt::Key_Z);
    QTest::mouseClick(toolbar->boldButton(), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
    // Built up in order: "ab", then z at the end, then bold puts a pair of marks at the caret, and
    // q lands between them.
    EXPECT_EQ(shown().bodyText(), u("abz**q**"));

    // The same trap for the font size, with "abz" selected before the click at the end.
    textView()->setSelectedRange({0, 3});
    clickAtTheEnd();
    QTest::mouseClick(toolbar->fontSizeButton(), Qt::LeftButton);
    ComposerFontSizePopover *panel = toolbar->fontSizePopover();
    ASSERT_NE(panel, nullptr);
    panel->slider()->setValue(20);
    QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W);
    // The empty span opened at the caret, behind the closing marks of the bold, and w was typed
    // inside it.
    EXPECT_EQ(shown().bodyText(), u("abz**q**<span style=\"font-size:20px\">w</span>"));
    EXPECT_EQ(textView()->markdownText(), shown().bodyText());
}

// Text that arrives while the user writes (a transcript) joins the body and leaves the caret
// where it was; a whole new text (an AI answer applied) puts the caret at its end.
TEST_F(FocusDialogTest, TextArrivingWhileWritingLeavesTheCaretInPlace)
{
    show(put(today, 1, QString()));
    typeInEditor(QStringLiteral("T1"));
    ASSERT_NE(recorder, nullptr);
    // Hands over a finished transcript directly, as the recorder would, with the caret still
    // behind "T1".
    recorder->transcriptReady(u("r.m4a"), std::nullopt, u("说的话"));
    ASSERT_EQ(textView()->markdownText(), u("T1\n\n说的话"));
    QTest::keyClicks(textView(), QStringLiteral("T2"));
    // Had the caret gone to the end with the new text, "T2" would stand behind the transcript.
    EXPECT_EQ(shown().bodyText(), u("T1T2\n\n说的话"));

    // The whole text is replaced, so the old caret position has no meaning and the end is the
    // place to go on from.
    shown().applyRewrite(u("整理后的文字"));
    QTest::keyClicks(textView(), QStringLiteral("T3"));
    EXPECT_EQ(shown().bodyText(), u("整理后的文字T3"));
}

// A format's undo puts the caret or selection back where the writer had it, so the next key
// lands there, whichever way the format came.
TEST_F(FocusDialogTest, UndoingAFormatPutsTheCaretBackWhereTheWriterWas)
{
    // Each case names the caret or selection before the format and the text expected once "Q" is
    // typed after the undo. For {6, 5} "world" is selected; the undo selects it again, so "Q"
    // replaces it and "hello Q" remains.
    const struct {
        const char *name;
        TextRange place;
        std::function<void(FocusEditorToolbar &)> format;
        QString typedAfterUndo;
    } cases[] = {
        {"bold at the caret", {5, 0}, [](FocusEditorToolbar &toolbar) { toolbar.boldButton()->click(); },
         u("helloQ world")},
        {"a font size at the caret", {0, 0},
         [](FocusEditorToolbar &toolbar) {
             toolbar.fontSizeButton()->click();
             ComposerFontSizePopover *panel = toolbar.fontSizePopover();
             ASSERT_NE(panel, nullptr);
             panel->slider()->setValue(20);
             panel->applyButton()->click();
         },
         u("Qhello world")},
        {"a link over a selection", {6, 5},
         [this](FocusEditorToolbar &) { QTest::keyClick(textView(), Qt::Key_K, Qt::ControlModifier); }, u("hello Q")},
    };
    int seqNumber = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        show(put(today, ++seqNumber, QString()));
        FocusEditorToolbar *toolbar = dialog->toolbar();
        typeInEditor(u("hello world"));
        // Set after the typing, which would otherwise leave the caret at the end.
        textView()->setSelectedRange(c.place);
        c.format(*toolbar);
        // Makes sure the format did something; without that the undo below would take back the
        // typing and the test would judge the wrong step.
        ASSERT_NE(shown().bodyText(), u("hello world"));
        toolbar->undoButton()->click();
        EXPECT_EQ(shown().bodyText(), u("hello world"));
        EXPECT_EQ(textView()->selectedRange(), c.place);
        QTest::keyClicks(textView(), QStringLiteral("Q"));
        EXPECT_EQ(shown().bodyText(), c.typedAfterUndo);
    }
}

// What arrives while the user writes (a transcript, the AI's rewrite applied) is an undo step
// of its own after what they typed; a draft put back as the editor opens is where the history
// starts.
TEST_F(FocusDialogTest, TextThatArrivesIsAnUndoStepOfItsOwnAndARestoredDraftHasNothingBeforeIt)
{
    // Filled when the AI button is pressed. It is kept outside the presenter so that the test can
    // call the request's onApply later, as the rewrite sheet would.
    std::optional<RewriteChatRequest> asked;
    const RewriteChatPresenterFactory rewrite = [&asked](const RewriteChatRequest &request, QWidget *parent) {
        asked = request;
        // A plain dialog takes the place of the rewrite sheet; its parent owns it.
        return new QDialog(parent);
    };
    // The ways text can arrive, each with the full text expected after "T1" has been typed.
    const struct {
        const char *name;
        std::function<void()> arrive;
        QString arrived;
    } cases[] = {
        {"a transcript", [this] { recorder->transcriptReady(u("r.m4a"), std::nullopt, u("说的话")); },
         u("T1\n\n说的话")},
        {"the AI's rewrite applied",
         [&] {
             dialog->inspector()->aiButton()->click();
             ASSERT_TRUE(asked);
             asked->onApply(u("整理后的文字"));
         },
         u("整理后的文字")},
    };
    int seqNumber = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FocusEditorRequest request = requestFor(put(today, ++seqNumber, QString()));
        // Without AI settings the inspector has no AI button, and the rewrite case could not press
        // it.
        request.aiConfig = AIConfig{};
        show(request, environment(), rewrite);
        ASSERT_NE(recorder, nullptr);
        typeInEditor(u("T1"));
        // Must come after the typing, so that the history holds the typed step first and the
        // arrived text second.
        c.arrive();
        ASSERT_EQ(textView()->markdownText(), c.arrived);
        // Walks the history back and forth. The first undo removes just what arrived and leaves
        // "T1" with the caret behind it at 2; the next removes the typing and leaves nothing. Two
        // redos bring both steps back in order.
        QTest::keyClick(textView(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shown().bodyText(), u("T1"));
        EXPECT_EQ(textView()->selectedRange(), (TextRange{2, 0}));
        dialog->toolbar()->undoButton()->click();
        EXPECT_EQ(shown().bodyText(), QString()) << "what was typed before it";
        dialog->toolbar()->redoButton()->click();
        dialog->toolbar()->redoButton()->click();
        EXPECT_EQ(shown().bodyText(), c.arrived);
    }

    // The number goes on from the loop, so this memo has no draft from the cases above.
    const Memo memo = put(today, ++seqNumber, u("原文"));
    show(memo);
    typeInEditor(u("new "));
    // Closing keeps the edited text as a draft, and showing the same memo again restores it.
    dialog->close();
    show(memo);
    shown().setPreviewMode(false);
    ASSERT_EQ(textView()->markdownText(), u("new 原文"));
    textView()->setFocus();
    QTest::keyClick(textView(), Qt::Key_Z, Qt::ControlModifier);
    // Undo finds no earlier step: going back to "原文" would silently drop the restored draft's
    // text.
    EXPECT_EQ(shown().bodyText(), u("new 原文"));
}

// A memo with text opens to read, so the controls are checked first in the state the user meets,
// then once more after the switch.
TEST_F(FocusDialogTest, PreviewDisablesTheEditingControlsButNotSharingOrLeaving)
{
    const Memo memo = put(today, 1, u("正文"));
    show(memo);
    FocusEditorToolbar *toolbar = dialog->toolbar();
    ASSERT_TRUE(shown().isPreviewMode());
    // The switch is labelled with the mode it leads to, not the one showing: "编辑" while reading,
    // "预览" while writing.
    EXPECT_EQ(toolbar->previewButton()->text(), u("编辑"));
    for (QWidget *control : std::initializer_list<QWidget *>{toolbar->undoButton(), toolbar->redoButton(),
                                                              toolbar->boldButton(), toolbar->fontSizeButton(),
                                                              toolbar->cheatsheetButton()})
        EXPECT_FALSE(control->isEnabled());
    for (QWidget *control : std::initializer_list<QWidget *>{toolbar->shareButton(), toolbar->previewButton(),
                                                              toolbar->cancelButton(), toolbar->saveButton()})
        EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(toolbar->continueButton()->isVisible()) << "opened without a composer to continue in";
    EXPECT_EQ(toolbar->undoButton()->toolTip(), u("撤销 Ctrl+Z"));
    EXPECT_EQ(toolbar->saveButton()->objectName(), QStringLiteral("zavelo.focusSave"));

    toolbar->previewButton()->click();
    EXPECT_FALSE(shown().isPreviewMode());
    EXPECT_EQ(toolbar->previewButton()->text(), u("预览"));
    EXPECT_TRUE(toolbar->boldButton()->isEnabled());
}

// The preview switch clicked while the user is in the pane turns the keys to what shows: to
// writing, the next letter lands in the text; to reading, a letter, Space and Return change
// nothing and press no button.
TEST_F(FocusDialogTest, ThePreviewSwitchClickedGivesTheKeysToWhatShows)
{
    show(put(today, 1, u("正文")));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_TRUE(shown().isPreviewMode());
    // One button serves both directions, so the same pointer is clicked twice.
    QAbstractButton *previewSwitch = dialog->toolbar()->previewButton();

    QTest::mouseClick(previewSwitch, Qt::LeftButton);
    ASSERT_FALSE(shown().isPreviewMode());
    // The mouse click must not leave the focus on the switch, where the next Space would turn the
    // preview back on.
    EXPECT_EQ(QApplication::focusWidget(), textView());
    QTest::keyClicks(QApplication::focusWidget(), u("x"));
    EXPECT_EQ(textView()->markdownText(), u("x正文"));

    QTest::mouseClick(previewSwitch, Qt::LeftButton);
    ASSERT_TRUE(shown().isPreviewMode());
    EXPECT_EQ(QApplication::focusWidget(), dialog->pane()->previewArea());
    // Space or Return would press a button that had the focus, and a letter would show in the text
    // if the editor had it. All three go to the page and change nothing.
    for (const Qt::Key key : {Qt::Key_W, Qt::Key_Space, Qt::Key_Return})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_TRUE(shown().isPreviewMode());
    EXPECT_EQ(shown().bodyText(), u("x正文"));
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_EQ(closes, 0);
}

// The preview shows the live text as written, its inline tags included.
TEST_F(FocusDialogTest, PreviewShowsTheTextAsWrittenWithItsInlineTags)
{
    show(put(today, 1, u("读完了《百年孤独》第三章 #读书 #生活")));
    ASSERT_TRUE(shown().isPreviewMode());
    // The same view is read before and after the edit, so it has to be brought up to date and not
    // just filled once at opening.
    MarkdownTextView *preview = dialog->pane()->previewView();
    EXPECT_EQ(preview->text(), u("读完了《百年孤独》第三章 #读书 #生活"));

    dialog->toolbar()->previewButton()->click();
    typeInEditor(QStringLiteral("x"));
    // Back to reading with the edit unsaved: the preview takes the text from the editor, not from
    // the disk.
    dialog->toolbar()->previewButton()->click();
    EXPECT_EQ(preview->text(), u("x读完了《百年孤独》第三章 #读书 #生活"));
}

// The payload is read beside the card, because it shows exactly which text was handed over.
TEST_F(FocusDialogTest, ShareSendsTheSelectionElseTheWholeText)
{
    struct Case {
        bool preview;
        std::optional<TextRange> selection;
        QString shared;
    };
    // {0, 5} of "hello world" is "hello". With nothing selected the whole text goes, both in
    // writing and in reading.
    const Case cases[] = {
        {false, TextRange{0, 5}, QStringLiteral("hello")},
        {false, std::nullopt, QStringLiteral("hello world")},
        {true, std::nullopt, QStringLiteral("hello world")},
    };
    int seqNumber = 0;
    for (const Case &c : cases) {
        const Memo memo = put(today, ++seqNumber, QStringLiteral("hello world"));
        show(memo);
        shown().setPreviewMode(c.preview);
        if (c.selection)
            textView()->setSelectedRange(*c.selection);
        dialog->toolbar()->shareButton()->click();
        ASSERT_TRUE(dialog->sharePayload()) << seqNumber;
        EXPECT_EQ(dialog->sharePayload()->bodyText, c.shared) << seqNumber;
        EXPECT_EQ(dialog->sharePayload()->date, today);
        ASSERT_NE(dialog->shareCard(), nullptr);
        EXPECT_TRUE(dialog->shareCard()->isVisible());
        // Closed so that the next case opens a card of its own.
        dialog->shareCard()->close();
    }
}

// Three files are pasted at once, to show that the status line counts the whole paste and not its
// last picture.
TEST_F(FocusDialogTest, PastedImagesBecomeAttachmentsWithTheirCountInTheStatusLine)
{
    const Memo memo = put(today, 1, QStringLiteral("text"));
    show(memo);
    QTemporaryDir outside;
    QList<QUrl> files;
    for (int picture = 0; picture < 3; ++picture) {
        QImage image(8, 8, QImage::Format_RGB32);
        // Hues of 0, 100 and 200 give three pictures that differ in content as well as in name.
        image.fill(QColor::fromHsv(picture * 100, 200, 200));
        const QString path = outside.filePath(QStringLiteral("shot%1.png").arg(picture));
        ASSERT_TRUE(image.save(path));
        files.append(QUrl::fromLocalFile(path));
    }
    auto *clipboard = new QMimeData;
    clipboard->setUrls(files);
    // The clipboard takes ownership of the data, so it is made with new and not deleted here.
    QGuiApplication::clipboard()->setMimeData(clipboard);
    shown().setPreviewMode(false);
    textView()->setFocus();
    textView()->paste();
    // Waits for both conditions: the attachments arrive one after another, and the work is over
    // once nothing is pending.
    EXPECT_TRUE(QTest::qWaitFor([this] { return shown().attachments().size() == 3 && !shown().hasPendingImports(); }, 10000));
    QCoreApplication::processEvents();

    // The files became attachments, and their addresses did not also land in the text.
    EXPECT_EQ(shown().bodyText(), QStringLiteral("text"));
    // Asks whether the line would show within the dialog, which does not depend on the dialog
    // itself being on screen.
    EXPECT_TRUE(dialog->inspector()->statusLine()->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->inspector()->statusLine()->text(), u("已粘贴 3 张图片"));
    EXPECT_EQ(dialog->inspector()->attachmentGrid()->cards().size(), 3);
}

// A copied file pasted into the editor is looked at and imported away from the main thread:
// a folder, pipe, socket or device is no picture, so nothing is imported and the text beside
// it is pasted, and the window goes on; a picture without extension comes.
TEST_F(FocusDialogTest, APastedFileThatIsNoRegularFileIsLeftOutAndTheWindowGoesOn)
{
    const Memo memo = put(today, 1, QStringLiteral("text"));
    show(memo);
    shown().setPreviewMode(false);
    QTemporaryDir outside;
    // Declared after the temporary folder, so it is destroyed first, while the folder its entries
    // are in still exists.
    const SpecialFiles special(outside.path());
    const QString picture = outside.filePath(QStringLiteral("照片"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The format is named because Qt would otherwise take it from the file's extension, and this
    // file has none.
    ASSERT_TRUE(image.save(picture, "PNG"));
    // Offers the file and a piece of text together, so the result shows which of the two was
    // taken. The waiting has an order: the background work ends, its result reaches the main
    // thread through the events, the imports finish, and a last round of events brings the status
    // line up to date.
    const auto paste = [this](const QString &path) {
        auto *clipboard = new QMimeData;
        clipboard->setUrls({QUrl::fromLocalFile(path)});
        clipboard->setText(QStringLiteral("字"));
        QGuiApplication::clipboard()->setMimeData(clipboard);
        textView()->paste();
        Background::waitForDone();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !shown().hasPendingImports(); }, 10000));
        QCoreApplication::processEvents();
    };
    for (const SpecialFiles::Entry &entry : special.entries()) {
        SCOPED_TRACE(entry.label);
        const QString before = shown().bodyText();
        paste(entry.path);
        // One more "字" per refused file: the text beside the file is taken when the file is no
        // picture.
        EXPECT_EQ(shown().bodyText(), QStringLiteral("字") + before);
        EXPECT_TRUE(dialog->inspector()->statusLine()->isHidden());
        EXPECT_TRUE(shown().attachments().isEmpty());
    }
    const QString before = shown().bodyText();
    paste(picture);
    EXPECT_EQ(shown().attachments().size(), 1);
    EXPECT_EQ(dialog->inspector()->statusLine()->text(), u("已粘贴 1 张图片"));
    // With a real picture the text beside it is left out, so the body stays as it was.
    EXPECT_EQ(shown().bodyText(), before);
}

// An offer with nothing to take, pasted with Ctrl+V into the editor or dropped on it, leaves
// the memo's text and attachments as they are and says nothing.
TEST_F(FocusDialogTest, AnOfferWithNothingToTakeChangesNothingByPasteOrDrop)
{
    const Memo memo = put(today, 1, QStringLiteral("text"));
    show(memo);
    shown().setPreviewMode(false);
    for (const EmptyOffers::Offer &offer : EmptyOffers::all()) {
        SCOPED_TRACE(offer.label);
        textView()->setFocus();
        // Made anew for each use, because the clipboard owns and later deletes what it is given.
        QGuiApplication::clipboard()->setMimeData(offer.make());
        QTest::keyClick(textView(), Qt::Key_V, Qt::ControlModifier);
        // The same offer is also dropped on the editor before anything is checked, so the checks
        // below cover both ways in.
        EmptyOffers::dropAtCentre(textView()->viewport(), offer);
        // An import started by mistake would run in the background; waiting for it keeps it from
        // slipping past the checks.
        Background::waitForDone();
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown().hasPendingImports());
        EXPECT_EQ(shown().bodyText(), QStringLiteral("text"));
        EXPECT_TRUE(shown().attachments().isEmpty());
        EXPECT_TRUE(dialog->inspector()->statusLine()->isHidden());
    }
}

// The entry depends on two things that are supplied separately, the AI settings and a presenter
// for the rewrite sheet. The first two openings lack one each, and the third has both.
TEST_F(FocusDialogTest, TheAIEntryNeedsSettingsAndARewriteSheetAndAppliesTheRewrite)
{
    const Memo memo = put(today, 1, u("原文"));
    std::optional<RewriteChatRequest> asked;
    // Keeps the request in place of showing a real sheet, so the test can answer it itself.
    const RewriteChatPresenterFactory rewrite = [&asked](const RewriteChatRequest &request, QWidget *parent) {
        asked = request;
        return new QDialog(parent);
    };
    FocusEditorRequest withSettings = requestFor(memo);
    withSettings.aiConfig = AIConfig{};

    EXPECT_EQ(show(requestFor(memo), environment(), rewrite).inspector()->aiButton(), nullptr) << "no AI settings";
    EXPECT_EQ(show(withSettings, environment()).inspector()->aiButton(), nullptr) << "no rewrite sheet yet";

    show(withSettings, environment(), rewrite);
    ASSERT_NE(dialog->inspector()->aiButton(), nullptr);
    EXPECT_EQ(dialog->inspector()->aiButton()->text(), u("整理当前笔记"));
    dialog->inspector()->aiButton()->click();
    ASSERT_TRUE(asked);
    // The sheet gets the editor's current text to work on.
    EXPECT_EQ(asked->originalText, u("原文"));
    // Plays the sheet's part in handing back an answer; the new text replaces the old one whole.
    asked->onApply(u("新文本"));
    EXPECT_EQ(shown().bodyText(), u("新文本"));
}

// Needs no dialog or memo: the toolbar stands alone, and its signal shows what would be applied.
TEST(FocusEditorToolbarTest, FontSizePanelStartsFromTheConfiguredSizeEveryTime)
{
    qreal configured = 14;
    // The toolbar is given a function and not a number, so a size changed while it exists is seen
    // at the next opening. The variable has to outlive the toolbar, since it is captured by
    // reference.
    FocusEditorToolbar toolbar([&configured] { return configured; });
    toolbar.show();
    QSignalSpy applied(&toolbar, &FocusEditorToolbar::fontSizeRequested);
    toolbar.fontSizeButton()->click();
    ComposerFontSizePopover *panel = toolbar.fontSizePopover();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->value(), 14);
    panel->slider()->setValue(20);
    panel->applyButton()->click();
    toolbar.fontSizeButton()->click();
    EXPECT_EQ(panel->value(), 14) << "never from the size chosen last";
    panel->slider()->setValue(17);
    EXPECT_EQ(panel->valueText(), QStringLiteral("17px"));
    panel->applyButton()->click();
    EXPECT_FALSE(panel->isVisible());
    // One signal for each press of apply: 20 first, then 17. Moving the slider alone sends none.
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied.last().first().toInt(), 17);

    configured = 16.8;
    toolbar.fontSizeButton()->click();
    // 16.8 is cut, not rounded, which would give 17.
    EXPECT_EQ(panel->valueText(), QStringLiteral("16px")) << "the size cut to whole points";
}
