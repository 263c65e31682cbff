/*
 * Drives the Markdown text view with key presses, direct calls and its context menu, then checks
 * text, selection and undo history. Most tests put a text and a selection in place, run one
 * command and compare the view with literal text or with what the editing engine returns for the
 * same input. The engine therefore counts as correct here, and what is tested is how the view
 * calls it and writes the result back. Undo is tested in two ways: on the document for the text
 * steps, and through keys and menu where the selection must come back too.
 */
#include "Editor/Markdown/MarkdownEditingEngine.h"
#include "Editor/MarkdownViews/MarkdownCommandTextView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <gtest/gtest.h>

namespace {

class MarkdownCommandTextViewTest : public ::testing::Test {
protected:
    // The layout makes the window the view's parent, so the raw pointer below needs no delete. The
    // window is made active and the view focused, because shortcuts depend on both.
    MarkdownCommandTextViewTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
    }

    // The text goes first, since the selection's positions refer to the new text.
    void start(const QString &text, TextRange selection)
    {
        view->setMarkdownText(text);
        view->setSelectedRange(selection);
    }

    // Steps back in the document itself, past the view's key handling, so tests that use it check
    // the text and leave the selection alone.
    void undo() { view->document()->undo(); }

    QWidget window;
    MarkdownCommandTextView *view = new MarkdownCommandTextView;
};

} // namespace

TEST_F(MarkdownCommandTextViewTest, EveryShortcutRunsItsCommand)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        MarkdownEditCommand command;
    } cases[] = {
        {Qt::Key_B, ctrl, MarkdownEditCommand::bold()},
        {Qt::Key_I, ctrl, MarkdownEditCommand::italic()},
        {Qt::Key_K, ctrl, MarkdownEditCommand::link()},
        {Qt::Key_QuoteLeft, ctrl, MarkdownEditCommand::inlineCode()},
        {Qt::Key_1, ctrlAlt, MarkdownEditCommand::heading(1)},
        {Qt::Key_2, ctrlAlt, MarkdownEditCommand::heading(2)},
        {Qt::Key_3, ctrlAlt, MarkdownEditCommand::heading(3)},
        {Qt::Key_7, ctrlAlt, MarkdownEditCommand::orderedList()},
        {Qt::Key_8, ctrlAlt, MarkdownEditCommand::unorderedList()},
    };
    // The selection covers the three characters of the second line before the space, so a line
    // command that worked on the first line would give a different text.
    const QString text = QStringLiteral("第一行\n第二行 word");
    const TextRange selection{4, 3};
    for (const auto &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        start(text, selection);
        QTest::keyClick(view, c.key, c.modifiers);
        // Applying the command directly gives the expected text and selection, so a key bound to
        // the wrong command fails here.
        const MarkdownEditResult expected = MarkdownEditingEngine::apply(c.command, text, selection);
        // Guards the comparison below: were the command to change nothing, an ignored key would
        // pass as well.
        EXPECT_NE(expected.text, text);
        EXPECT_EQ(view->markdownText(), expected.text);
        EXPECT_EQ(view->selectedRange(), expected.selectedRange);
    }
}

// A shortcut matches only with its exact modifiers. One more, such as Shift, Meta or the keypad
// flag, or a digit without a command, leaves the key to the base class.
TEST_F(MarkdownCommandTextViewTest, KeysWithOtherModifiersReachTheTextEdit)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_B, Qt::ControlModifier | Qt::MetaModifier},
        {Qt::Key_4, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier},
        {Qt::Key_B, Qt::AltModifier},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // A plain text edit with the same text and selection receives the same key, so the
        // expected result is whatever Qt itself does with it.
        QTextEdit plain;
        plain.setPlainText(QStringLiteral("abc"));
        QTextCursor cursor = plain.textCursor();
        cursor.setPosition(1);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        plain.setTextCursor(cursor);
        QTest::keyClick(&plain, c.key, c.modifiers);

        start(QStringLiteral("abc"), {1, 1});
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(view->markdownText(), plain.toPlainText());
        // Heading and bold markers are ruled out separately, so the test does not rest on the
        // comparison alone.
        EXPECT_FALSE(view->markdownText().contains(QLatin1Char('#')));
        EXPECT_FALSE(view->markdownText().contains(QStringLiteral("**")));
    }
}

TEST_F(MarkdownCommandTextViewTest, TheWindowsShortcutDoesNotTakeCtrlKFromTheEditor)
{
    int paletteOpened = 0;
    // Qt offers a key to the focused widget as a shortcut override before it fires a window's
    // shortcut. The palette stays closed only if that offer is accepted, and the key must then
    // still run the link command.
    auto *palette = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window);
    QObject::connect(palette, &QShortcut::activated, [&] { ++paletteOpened; });
    start(QStringLiteral("站点"), {0, 2});
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(paletteOpened, 0);
    EXPECT_EQ(view->markdownText(), MarkdownEditingEngine::apply(MarkdownEditCommand::link(), QStringLiteral("站点"), {0, 2}).text);
}

TEST_F(MarkdownCommandTextViewTest, OneUndoRestoresTheWholeTextAndTypingAfterwardsIsItsOwnStep)
{
    start(QString(), {0, 0});
    // Typed rather than set, so that the text enters the undo history as a step of its own.
    QTest::keyClicks(view, QStringLiteral("abc"));
    view->setSelectedRange({1, 1});
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(view->markdownText(), QStringLiteral("a**b**c"));
    // Bold turned three characters into seven, so 7 is the end of the text.
    view->setSelectedRange({7, 0});
    QTest::keyClicks(view, QStringLiteral("xy"));
    EXPECT_EQ(view->markdownText(), QStringLiteral("a**b**cxy"));

    // Three steps in reverse: the typed "xy", the bold command, and the typed "abc". If typing
    // joined the command's step, the first undo would remove the markers too.
    undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("a**b**c"));
    undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("abc"));
    undo();
    EXPECT_EQ(view->markdownText(), QString());
}

// Return goes through list handling first: an item with text starts a new item, and one with only
// its marker loses the marker and gets no new line. Anything else receives a plain line feed.
TEST_F(MarkdownCommandTextViewTest, ReturnContinuesListsAndOtherwiseInsertsALineFeed)
{
    const struct {
        const char *name;
        QString text;
        Qt::KeyboardModifiers modifiers;
        QString expected;
    } cases[] = {
        {"an empty item ends the list", QStringLiteral("- "), Qt::NoModifier, QString()},
        {"an item continues", QStringLiteral("- 一"), Qt::NoModifier, QStringLiteral("- 一\n- ")},
        {"plain text", QStringLiteral("文字"), Qt::NoModifier, QStringLiteral("文字\n")},
        {"shift+return is a line feed", QStringLiteral("文字"), Qt::ShiftModifier, QStringLiteral("文字\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start(c.text, {c.text.size(), 0});
        QTest::keyClick(view, Qt::Key_Return, c.modifiers);
        EXPECT_EQ(view->markdownText(), c.expected);
        // A Qt text edit answers Shift+Return with a line separator, U+2028, which must not end up
        // in Markdown text.
        EXPECT_FALSE(view->markdownText().contains(QChar::LineSeparator));
    }
    // The continuation is an undo step of its own.
    start(QString(), {0, 0});
    // Typed key by key, so there is an earlier step for the undo to stop at; it must take away the
    // new marker and keep "- a".
    QTest::keyClicks(view, QStringLiteral("- a"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->markdownText(), QStringLiteral("- a\n- "));
    undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("- a"));
}

TEST_F(MarkdownCommandTextViewTest, TabIndentsAndShiftTabOutdentsWholeLines)
{
    start(QStringLiteral("一\n二\n三"), {2, 0});
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(view->markdownText(), QStringLiteral("一\n    二\n三"));
    // The caret grows into a selection of the whole line with its line feed: four spaces, one
    // character and the line feed make 6.
    EXPECT_EQ(view->selectedRange(), (TextRange{2, 6}));
    EXPECT_FALSE(view->markdownText().contains(QLatin1Char('\t')));

    start(QStringLiteral("一\n二\n三"), {2, 0});
    // Qt reports Shift+Tab as the Backtab key with Shift held.
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    // There is no indent to remove, so the text stays the same, yet the selection still widens to
    // the line and its line feed.
    EXPECT_EQ(view->markdownText(), QStringLiteral("一\n二\n三"));
    EXPECT_EQ(view->selectedRange(), (TextRange{2, 2}));
}

TEST_F(MarkdownCommandTextViewTest, SnippetsReplaceTheSelectionAndLeaveTheCaretAfterThem)
{
    start(QStringLiteral("xabcx"), {1, 3});
    view->insertSnippet(QStringLiteral("```swift\nlet x = 1\n```"));
    EXPECT_EQ(view->markdownText(), QStringLiteral("x```swift\nlet x = 1\n```x"));
    // The snippet has 9 + 10 + 3 = 22 characters and starts at 1, so the caret lands at 23, before
    // the final x.
    EXPECT_EQ(view->selectedRange(), (TextRange{23, 0}));

    // Read-only stops both ways of changing the text. The command still returns true, so its
    // return value does not tell whether anything changed.
    view->setReadOnly(true);
    view->insertSnippet(QStringLiteral("no"));
    EXPECT_TRUE(view->applyMarkdownCommand(MarkdownEditCommand::bold()));
    EXPECT_EQ(view->markdownText(), QStringLiteral("x```swift\nlet x = 1\n```x"));
}

TEST_F(MarkdownCommandTextViewTest, BoldOnAnEmptySelectionSelectsThePlaceholder)
{
    start(QStringLiteral("前"), {1, 0});
    view->applyMarkdownCommand(MarkdownEditCommand::bold());
    EXPECT_EQ(view->markdownText(), QStringLiteral("前**加粗文字**"));
    // The placeholder is selected without its markers, so the next key typed replaces it and the
    // text stays bold.
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("加粗文字"));
}

TEST_F(MarkdownCommandTextViewTest, NoBreakSpacesSurviveCommands)
{
    // Reading a document through Qt's toPlainText turns no-break spaces into ordinary ones. One
    // lies inside the selection and one on the other line, so a command that rewrote either from
    // such text would fail the count.
    const QString text = QStringLiteral("a\u00a0b\nc\u00a0d");
    start(text, {0, 3});
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(view->markdownText(), MarkdownEditingEngine::apply(MarkdownEditCommand::bold(), text, {0, 3}).text);
    EXPECT_EQ(view->markdownText().count(QChar(0x00a0)), 2);
}

// A command on a long text changes the document only where its result differs, so that the
// rest of the text keeps its styling and layout; it is still one undo step.
TEST_F(MarkdownCommandTextViewTest, ACommandChangesOnlyTheLinesItEdits)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(QStringLiteral("- 第%1项").arg(i));
    const QString text = lines.join(u'\n');
    // The line is in the middle of 200, so a change that reaches too far in either direction is
    // noticed.
    const qsizetype line = text.indexOf(QStringLiteral("- 第100项"));
    const qsizetype lineEnd = line + QStringLiteral("- 第100项").size();
    const struct {
        const char *name;
        // For bold this skips the "- " marker and takes the next three characters, which keeps the
        // edit inside the line.
        TextRange selection;
        std::function<void()> command;
    } cases[] = {
        {"bold", {line + 2, 3}, [&] { QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier); }},
        {"a list continued", {lineEnd, 0}, [&] { QTest::keyClick(view, Qt::Key_Return); }},
        {"a line indented", {line, 0}, [&] { QTest::keyClick(view, Qt::Key_Tab); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start(text, c.selection);
        // The bounds start inside out and each reported change widens them. With no change they
        // would pass the range checks below, which is why the text is also required to differ.
        qsizetype changedFrom = text.size();
        qsizetype changedTo = 0;
        // Connected after the text is set and cut before the undo, so only the command's own
        // changes are measured.
        const QMetaObject::Connection watch =
            QObject::connect(view->document(), &QTextDocument::contentsChange, [&](int from, int removed, int added) {
                changedFrom = qMin<qsizetype>(changedFrom, from);
                // The larger of removed and added covers both the old and the new extent of a
                // change.
                changedTo = qMax<qsizetype>(changedTo, from + qMax(removed, added));
            });
        c.command();
        QObject::disconnect(watch);
        EXPECT_NE(view->markdownText(), text);
        EXPECT_GE(changedFrom, line);
        // The 16 characters of slack leave room for what a command inserts, such as markers, a new
        // list marker or four spaces.
        EXPECT_LE(changedTo, lineEnd + 16);
        undo();
        EXPECT_EQ(view->markdownText(), text);
    }
}

// Ctrl+Z after a command puts back the text and the caret or selection it found, so the next
// key lands where the writer was; Shift+Ctrl+Z puts back what the command left.
TEST_F(MarkdownCommandTextViewTest, UndoingACommandPutsBackTheSelectionItFoundAndRedoTheOneItLeft)
{
    const QString text = QStringLiteral("hello world");
    // Wraps a command as a function from text and selection to result, so that it fits the same
    // table as indenting, which is a separate engine function.
    const auto engine = [](MarkdownEditCommand command) {
        return [command](const QString &before, TextRange selection) {
            return MarkdownEditingEngine::apply(command, before, selection);
        };
    };
    const struct {
        const char *name;
        std::function<void()> run;
        std::function<MarkdownEditResult(const QString &, TextRange)> result;
    } commands[] = {
        {"bold", [&] { QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier); }, engine(MarkdownEditCommand::bold())},
        {"font size", [&] { view->applyMarkdownCommand(MarkdownEditCommand::fontSize(18)); },
         engine(MarkdownEditCommand::fontSize(18))},
        {"link", [&] { QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier); }, engine(MarkdownEditCommand::link())},
        {"indent", [&] { QTest::keyClick(view, Qt::Key_Tab); },
         [](const QString &before, TextRange selection) {
             return MarkdownEditingEngine::indentSelection(before, selection, false);
         }},
    };
    const struct {
        const char *name;
        // Kept apart rather than as a range, because a range cannot tell a backward selection from
        // a forward one.
        int anchor, position;
    } places[] = {
        {"caret at the start", 0, 0},
        {"caret in the middle", 5, 5},
        {"caret at the end", 11, 11},
        {"a word selected", 6, 11},
        {"a word selected backwards", 11, 6},
    };
    for (const auto &command : commands) {
        for (const auto &place : places) {
            SCOPED_TRACE(std::string(command.name) + ", " + place.name);
            view->setMarkdownText(text);
            // Built with a cursor because only that can put the caret before the anchor, as in 11
            // to 6.
            QTextCursor cursor(view->document());
            cursor.setPosition(place.anchor);
            cursor.setPosition(place.position, QTextCursor::KeepAnchor);
            view->setTextCursor(cursor);
            command.run();
            // The engine takes a start and a length, so a backward selection from 11 to 6 becomes
            // {6, 5}.
            const MarkdownEditResult left = command.result(
                text, {std::min(place.anchor, place.position), std::abs(place.position - place.anchor)});
            // Undo and redo are judged against this state, so the test stops here if the command
            // itself went wrong.
            ASSERT_EQ(view->markdownText(), left.text);
            ASSERT_EQ(view->selectedRange(), left.selectedRange);

            QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(view->markdownText(), text);
            // Anchor and position are compared one by one, so a selection restored in the wrong
            // direction fails.
            EXPECT_EQ(view->textCursor().anchor(), place.anchor);
            EXPECT_EQ(view->textCursor().position(), place.position);

            QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(view->markdownText(), left.text);
            EXPECT_EQ(view->selectedRange(), left.selectedRange);
        }
    }
}

// The text view's context menu steps through the history as the keys do.
TEST_F(MarkdownCommandTextViewTest, TheContextMenusUndoAndRedoPutBackTheSelectionsAsTheKeysDo)
{
    // Opens the context menu, triggers one entry by its object name and closes the menu again. A
    // failed ASSERT leaves only this lambda, not the test around it.
    const auto choose = [this](const char *name) {
        QContextMenuEvent opening(QContextMenuEvent::Mouse, QPoint(4, 4), view->viewport()->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(view->viewport(), &opening);
        QMenu *menu = nullptr;
        // The menu is a window of its own, so it is searched for among the top-level widgets by
        // being visible.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<QMenu *>(widget); shown && shown->isVisible())
                menu = shown;
        }
        ASSERT_NE(menu, nullptr);
        // The object name does not change with the language, unlike the entry's label.
        QAction *action = menu->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        action->trigger();
        // Closed before the next call, which would otherwise find two visible menus and keep
        // whichever comes last.
        menu->close();
        QCoreApplication::processEvents();
    };
    start(QStringLiteral("hello world"), {11, 0});
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    choose("edit-undo");
    EXPECT_EQ(view->markdownText(), QStringLiteral("hello world"));
    EXPECT_EQ(view->selectedRange(), (TextRange{11, 0}));
    choose("edit-redo");
    EXPECT_EQ(view->markdownText(), QStringLiteral("hello world**加粗文字**"));
    // The caret was at 11 and the opening marker takes two characters, so the placeholder of four
    // starts at 13.
    EXPECT_EQ(view->selectedRange(), (TextRange{13, 4}));
}
