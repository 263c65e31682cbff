/*
 * Types, selects and runs Markdown commands in a text view, then checks the text, the signal sent
 * to the host, undo, the remembered selection and the scroll offset. Text set by the host comes
 * first and a range after it, since the range counts characters of that text. Signal spies are set
 * up after this, so they count just the edits under test. A range is a start and a length, and
 * length 0 is a bare caret.
 */
#include "Editor/TextViews/FocusTextView.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

class FocusTextViewTest : public ::testing::Test {
protected:
    // The window is active before the view takes the focus, and the pending events are run so that
    // each test starts from a settled state.
    FocusTextViewTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        QCoreApplication::processEvents();
    }

    void start(const QString &text, TextRange selection)
    {
        view->setHostText(text);
        view->setSelectedRange(selection);
    }

    QWidget window;
    // The layout hands the view to the window, which deletes it, so the fixture has no delete of
    // its own.
    FocusTextView *view = new FocusTextView;
};

} // namespace

// Every command acts where the writer left the caret or the selection; a selection made
// earlier is no target once the caret moved on.
TEST_F(FocusTextViewTest, CommandsActAtTheCaretOrOnTheSelection)
{
    const QString text = QStringLiteral("ab\ncd");
    struct Case {
        MarkdownEditCommand command;
        const char *atTheEnd;
        const char *onAb;
    };
    // Each row holds the text expected with the caret after "cd", then with "ab" selected. Inline
    // commands wrap the selection or put in a placeholder, while quotes, lists and headings mark
    // the start of the line instead.
    const Case cases[] = {
        {MarkdownEditCommand::bold(), "ab\ncd**加粗文字**", "**ab**\ncd"},
        {MarkdownEditCommand::fontSize(20), "ab\ncd<span style=\"font-size:20px\">大字</span>",
         "<span style=\"font-size:20px\">ab</span>\ncd"},
        {MarkdownEditCommand::insertBlock("---"), "ab\ncd\n---", "---ab\ncd"}, // before the selection
        {MarkdownEditCommand::italic(), "ab\ncd*斜体文字*", "*ab*\ncd"},
        {MarkdownEditCommand::inlineCode(), "ab\ncd`代码`", "`ab`\ncd"},
        {MarkdownEditCommand::link(), "ab\ncd[链接文字](url)", "[ab](url)\ncd"},
        {MarkdownEditCommand::quote(), "ab\n> cd", "> ab\ncd"},
        {MarkdownEditCommand::checklist(), "ab\n- [ ] cd", "- [ ] ab\ncd"},
        {MarkdownEditCommand::unorderedList(), "ab\n- cd", "- ab\ncd"},
        {MarkdownEditCommand::orderedList(), "ab\n1. cd", "1. ab\ncd"},
        {MarkdownEditCommand::codeBlock(), "ab\ncd\n```\n代码\n```\n", "\n```\nab\n```\n\ncd"},
        {MarkdownEditCommand::heading(2), "ab\n## cd", "## ab\ncd"},
    };
    // "ab\ncd" has five characters with the line break, so 5 is the place after the last.
    const TextRange end{5, 0};
    const TextRange ab{0, 2};
    struct Placement {
        const char *name;
        std::optional<TextRange> earlier;
        TextRange now;
        bool onAb;
    };
    const Placement placements[] = {
        {"caret at the end", std::nullopt, end, false},
        {"\"ab\" selected", std::nullopt, ab, true},
        {"caret at the end after \"ab\" was selected", ab, end, false},
    };
    for (const Case &c : cases) {
        for (const Placement &p : placements) {
            SCOPED_TRACE(::testing::Message() << int(c.command.kind) << ", " << p.name);
            // A new view for each pair keeps the text and the remembered selection of one case out
            // of the next.
            auto *fresh = new FocusTextView;
            window.layout()->addWidget(fresh);
            fresh->setHostText(text);
            if (p.earlier)
                fresh->setSelectedRange(*p.earlier);
            fresh->setSelectedRange(p.now);
            QSignalSpy edits(fresh, &LiveMarkdownTextView::textEdited);
            ASSERT_TRUE(fresh->applyFormatCommand(c.command));
            const QString expected = QString::fromUtf8(p.onAb ? c.onAb : c.atTheEnd);
            EXPECT_EQ(fresh->markdownText(), expected);
            ASSERT_EQ(edits.count(), 1); // one host write per command
            EXPECT_EQ(edits.last().at(0).toString(), expected);
            delete fresh;
        }
    }

    // The letter typed next takes the place of the placeholder at the caret.
    start(QStringLiteral("abc"), {0, 3});
    // Gives up the selection of "abc" for a caret behind it, so the markers go after the word and
    // not around it.
    view->setSelectedRange({3, 0});
    ASSERT_TRUE(view->applyFormatCommand(MarkdownEditCommand::bold()));
    QTest::keyClick(view, Qt::Key_Q);
    EXPECT_EQ(view->markdownText(), QStringLiteral("abc**q**"));
}

TEST_F(FocusTextViewTest, ASnapshotOfASelectionThatNoLongerFitsIsEmpty)
{
    start(QStringLiteral("hello world"), {6, 5});
    // With the caret moved, only the remembered range 6 to 11 could give a snapshot, and "hi" ends
    // at 2.
    view->setSelectedRange({0, 0});
    view->setHostText(QStringLiteral("hi"));
    EXPECT_FALSE(view->selectedTextSnapshot());
}

TEST_F(FocusTextViewTest, OneHostWritePerKeystrokeAndOneUndoStepPerCommand)
{
    start(QString(), {0, 0});
    QSignalSpy edits(view, &LiveMarkdownTextView::textEdited);
    QTest::keyClicks(view, QStringLiteral("ab #tag"));
    // "ab #tag" is seven keystrokes with the space, and the command below makes the eighth write.
    EXPECT_EQ(edits.count(), 7);
    EXPECT_EQ(edits.last().at(0).toString(), QStringLiteral("ab #tag"));

    view->setSelectedRange({0, 2});
    ASSERT_TRUE(view->applyFormatCommand(MarkdownEditCommand::italic()));
    EXPECT_EQ(edits.count(), 8);
    EXPECT_EQ(view->markdownText(), QStringLiteral("*ab* #tag"));
    // Both asterisks go in one step, which shows that the command is a single edit for undo.
    view->document()->undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("ab #tag"));
}

TEST_F(FocusTextViewTest, SnapshotsTheSelectionElseTheLastOne)
{
    start(QStringLiteral("hello world"), {0, 0});
    EXPECT_FALSE(view->selectedTextSnapshot());
    view->setSelectedRange({6, 5});
    EXPECT_EQ(view->selectedTextSnapshot(), QStringLiteral("world"));
    view->setSelectedRange({1, 0});
    // Nothing is selected at this caret, so the snapshot falls back to the last real selection.
    EXPECT_EQ(view->selectedTextSnapshot(), QStringLiteral("world"));
    view->setSelectedRange({0, 5});
    EXPECT_EQ(view->selectedTextSnapshot(), QStringLiteral("hello"));
}

TEST_F(FocusTextViewTest, ACommandKeepsTheScrollOffset)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    start(lines.join(u'\n'), {0, 0});
    // Lets the layout settle, so that the scroll bar has its range before it is read.
    QCoreApplication::processEvents();
    QScrollBar *scroll = view->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    const qsizetype middle = view->markdownText().indexOf(QStringLiteral("line 100"));
    view->setSelectedRange({middle, 8});
    // Scrolls to the selection beforehand, so the command has no need of its own to bring it into
    // view.
    view->ensureCursorVisible();
    const int offset = scroll->value();
    ASSERT_GT(offset, 0);
    ASSERT_TRUE(view->applyFormatCommand(MarkdownEditCommand::bold()));
    EXPECT_EQ(scroll->value(), offset);
}
