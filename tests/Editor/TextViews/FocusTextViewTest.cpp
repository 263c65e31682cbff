#include "Editor/TextViews/FocusTextView.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class FocusTextViewTest : public ::testing::Test {
protected:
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
    FocusTextView *view = new FocusTextView;
};

} // namespace

TEST_F(FocusTextViewTest, CommandsFindTheirRange)
{
    const QString text = QStringLiteral("hello world");
    struct Case {
        const char *name;
        TextRange earlierSelection; // then the caret moves to 2
        TextRange selection;
        MarkdownEditCommand command;
        const char *expected;
    };
    const Case cases[] = {
        {"selection", {0, 0}, {6, 5}, MarkdownEditCommand::bold(), "hello **world**"},
        {"caret only: the last selection", {0, 5}, {2, 0}, MarkdownEditCommand::bold(), "**hello** world"},
        {"block before the selection, which stays", {0, 0}, {6, 5}, MarkdownEditCommand::insertBlock("---"), nullptr},
        {"block at the caret", {0, 0}, {5, 0}, MarkdownEditCommand::insertBlock("---"), nullptr},
    };
    for (const Case &c : cases) {
        auto *fresh = new FocusTextView;
        window.layout()->addWidget(fresh);
        fresh->setHostText(text);
        fresh->setSelectedRange(c.earlierSelection);
        fresh->setSelectedRange(c.selection);
        QSignalSpy edits(fresh, &LiveMarkdownTextView::textEdited);
        ASSERT_TRUE(fresh->applyFormatCommand(c.command)) << c.name;
        const QString result = fresh->markdownText();
        if (c.expected) {
            EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.name;
        } else {
            // The block stands where the range began; the text around it is kept.
            const qsizetype at = result.indexOf(QStringLiteral("---"));
            EXPECT_TRUE(result.left(at).trimmed() == text.left(c.selection.location).trimmed()) << c.name;
            EXPECT_TRUE(result.endsWith(text.mid(c.selection.location))) << c.name;
        }
        ASSERT_EQ(edits.count(), 1) << c.name; // one host write per command
        EXPECT_EQ(edits.last().at(0).toString(), result) << c.name;
        delete fresh;
    }
}

TEST_F(FocusTextViewTest, ACaretBeforeAnySelectionActsAtTheStart)
{
    start(QStringLiteral("abc"), {2, 0});
    ASSERT_TRUE(view->applyFormatCommand(MarkdownEditCommand::bold()));
    EXPECT_TRUE(view->markdownText().startsWith(QStringLiteral("**"))) << view->markdownText().toStdString();
    EXPECT_TRUE(view->markdownText().endsWith(QStringLiteral("abc")));
}

TEST_F(FocusTextViewTest, ACommandThatNoLongerFitsIsDropped)
{
    start(QStringLiteral("hello world"), {6, 5});
    view->setSelectedRange({0, 0});
    view->setHostText(QStringLiteral("hi"));
    QSignalSpy edits(view, &LiveMarkdownTextView::textEdited);
    EXPECT_FALSE(view->applyFormatCommand(MarkdownEditCommand::bold()));
    EXPECT_EQ(view->markdownText(), QStringLiteral("hi"));
    EXPECT_EQ(edits.count(), 0);
    EXPECT_FALSE(view->selectedTextSnapshot());
}

TEST_F(FocusTextViewTest, OneHostWritePerKeystrokeAndOneUndoStepPerCommand)
{
    start(QString(), {0, 0});
    QSignalSpy edits(view, &LiveMarkdownTextView::textEdited);
    QTest::keyClicks(view, QStringLiteral("ab #tag"));
    EXPECT_EQ(edits.count(), 7);
    EXPECT_EQ(edits.last().at(0).toString(), QStringLiteral("ab #tag"));

    view->setSelectedRange({0, 2});
    ASSERT_TRUE(view->applyFormatCommand(MarkdownEditCommand::italic()));
    EXPECT_EQ(edits.count(), 8);
    EXPECT_EQ(view->markdownText(), QStringLiteral("*ab* #tag"));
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
    QCoreApplication::processEvents();
    QScrollBar *scroll = view->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    const qsizetype middle = view->markdownText().indexOf(QStringLiteral("line 100"));
    view->setSelectedRange({middle, 8});
    view->ensureCursorVisible();
    const int offset = scroll->value();
    ASSERT_GT(offset, 0);
    ASSERT_TRUE(view->applyFormatCommand(MarkdownEditCommand::bold()));
    EXPECT_EQ(scroll->value(), offset);
}
