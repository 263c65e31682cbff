#include "Editor/TextViews/FocusTextView.h"
#include "support/HeldExecutor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A memo of `count` lines, each with bold, italic, inline code and a font-size span.
QString spannedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("第%1行：**加粗的几个字** 与 *斜体的几个字*、`inline code` 和 "
                                    "<span style=\"font-size:20px\">大一号的字</span> 写在同一行里")
                         .arg(i));
    return lines.join(u'\n');
}

class LongTextTest : public ::testing::Test {
protected:
    LongTextTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        view->setStylingExecutor(&worker);
        QCoreApplication::processEvents();
    }

    QTextDocument *document() const { return view->document(); }
    QRectF rectOf(const QTextBlock &block) const { return document()->documentLayout()->blockBoundingRect(block); }

    // The blocks on screen follow each other down the viewport, each with room of its own.
    void expectScreenLaidOut(const char *step) const
    {
        const int top = view->verticalScrollBar()->value();
        QTextBlock block = view->cursorForPosition(QPoint(0, 0)).block();
        qreal bottom = rectOf(block).top();
        for (; block.isValid() && rectOf(block).top() < top + view->viewport()->height(); block = block.next()) {
            const QRectF rect = rectOf(block);
            ASSERT_GT(rect.height(), 0) << step << ": block " << block.blockNumber();
            ASSERT_GE(rect.top(), bottom) << step << ": block " << block.blockNumber();
            ASSERT_LE(rect.top(), bottom + 16) << step << ": block " << block.blockNumber();
            bottom = rect.bottom();
        }
    }

    // Ctrl+End puts the caret on the last line at the bottom of the viewport, and it stays
    // there once the view has painted; halfway down the scroll range are the middle lines.
    void expectWholeAndReachable(const char *step)
    {
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        const auto expectAtTheEnd = [&](const char *when) {
            EXPECT_EQ(view->textCursor().block(), document()->lastBlock()) << step << when;
            const QRect caret = view->cursorRect();
            EXPECT_TRUE(view->viewport()->rect().contains(caret)) << step << when;
            EXPECT_GT(caret.bottom(), view->viewport()->height() * 3 / 4) << step << when;
        };
        expectAtTheEnd(", at once");
        view->viewport()->repaint();
        QCoreApplication::processEvents();
        expectAtTheEnd(", once painted");
        expectScreenLaidOut(step);

        QScrollBar *scroll = view->verticalScrollBar();
        scroll->setValue(scroll->maximum() / 2);
        view->viewport()->repaint();
        const double middle = double(view->cursorForPosition(QPoint(0, 0)).blockNumber()) / document()->blockCount();
        EXPECT_GT(middle, 0.3) << step;
        EXPECT_LT(middle, 0.7) << step;
        expectScreenLaidOut(step);
    }

    QWidget window;
    FocusTextView *view = new FocusTextView;
    HeldExecutor worker;
};

} // namespace

// Styling may come late, but the text, the caret and scrolling never do: a long text is laid
// out and reachable from the moment it is put in, while its styling lands and while it is
// typed into.
TEST_F(LongTextTest, ALongTextIsWholeAndReachableAtOnceAndWhileItsStylingLands)
{
    constexpr int lines = 6000;
    view->setHostText(spannedLines(lines));
    ASSERT_EQ(document()->blockCount(), lines);
    ASSERT_TRUE(view->isStylingPending());
    // The jump to the end lays out the screen it lands on, not everything on the way.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(document()->lastBlock().layout()->lineCount(), 0);
    EXPECT_EQ(document()->findBlockByNumber(lines / 2).layout()->lineCount(), 0);
    expectWholeAndReachable("put in");

    // Typed into halfway while the styling is made and lands, a stretch at a time.
    int typed = 0;
    for (int turn = 0; view->isStylingPending() && turn < 100000; ++turn) {
        worker.runAll();
        QCoreApplication::processEvents();
        if (turn % 20 == 0 && typed < 5) {
            QTextCursor middle(document()->findBlockByNumber(lines / 2));
            view->setTextCursor(middle);
            QTest::keyClick(view, Qt::Key_X);
            ++typed;
            expectWholeAndReachable("typed while styling");
        }
    }
    ASSERT_FALSE(view->isStylingPending());
    EXPECT_EQ(document()->blockCount(), lines);
    EXPECT_EQ(document()->findBlockByNumber(lines / 2).text().left(typed), QString(typed, u'x'));
    expectWholeAndReachable("styled");
}

// A text the host changes under the writer keeps their caret or selection by the unchanged
// text before or after it, and otherwise puts the caret at the end; nothing is reported back.
TEST(HostTextTest, AChangedTextKeepsTheSelectionByTheTextAroundIt)
{
    struct Case {
        const char *name;
        const char *before;
        qsizetype anchor, position;
        const char *after;
        qsizetype keptAnchor, keptPosition;
    };
    const Case cases[] = {
        {"a transcript after the caret", "T1", 2, 2, "T1\n\n说的话", 2, 2},
        {"text after a selection made backwards", "hello world", 11, 6, "hello world\n\nmore", 11, 6},
        {"a link changed before the caret", "see old.com here", 12, 12, "see new-site.com here", 17, 17},
        {"an AI answer", "原文内容", 2, 2, "整理后的文字", 6, 6},
        {"a transcript into an empty memo", "", 0, 0, "说的话", 3, 3},
        {"a change inside the selection", "abcdef", 2, 4, "abXYef", 6, 6},
        {"a caret at the start, text added after", "abc", 0, 0, "abc\n\nT", 6, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *view = new FocusTextView;
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        view->setHostText(QString::fromUtf8(c.before));
        QTextCursor cursor(view->document());
        cursor.setPosition(int(c.anchor));
        cursor.setPosition(int(c.position), QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        QSignalSpy edits(view, &LiveMarkdownTextView::textEdited);
        view->changeHostText(QString::fromUtf8(c.after));
        EXPECT_EQ(view->markdownText(), QString::fromUtf8(c.after));
        EXPECT_EQ(view->textCursor().anchor(), c.keptAnchor);
        EXPECT_EQ(view->textCursor().position(), c.keptPosition);
        EXPECT_EQ(edits.count(), 0);
    }

    // What arrived is styled like typed text.
    QWidget window;
    auto *view = new FocusTextView;
    (new QVBoxLayout(&window))->addWidget(view);
    window.show();
    view->setHostText(QStringLiteral("T1"));
    view->changeHostText(QStringLiteral("T1\n\n**粗**"));
    QCoreApplication::processEvents();
    const QTextBlock last = view->document()->lastBlock();
    const QList<QTextLayout::FormatRange> drawn = last.layout()->formats();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const QTextLayout::FormatRange &range) {
        return range.start <= 2 && range.start + range.length > 2 && range.format.font().weight() == QFont::Bold;
    }));
}

// What the host changes under the writer is an undo step of its own, after the writer's own:
// Ctrl+Z takes it back with the caret where it was and tells the host; a new text opens the
// history afresh, so there is nothing before it to undo.
TEST(HostTextTest, AChangedTextIsAnUndoStepOfItsOwnAndANewTextHasNothingBeforeIt)
{
    QWidget window;
    auto *view = new FocusTextView;
    (new QVBoxLayout(&window))->addWidget(view);
    window.show();
    QApplication::setActiveWindow(&window);
    view->setFocus();
    const auto undo = [view] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [view] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };

    view->setHostText(QStringLiteral("开头"));
    undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("开头"));
    view->setSelectedRange({2, 0});
    QTest::keyClicks(view, QStringLiteral("T1"));
    view->setSelectedRange({1, 0});
    view->changeHostText(QStringLiteral("开头T1\n\n说的话")); // a transcript
    view->changeHostText(QStringLiteral("整理后的文字")); // an AI answer
    ASSERT_EQ(view->selectedRange(), (TextRange{6, 0}));

    QSignalSpy edits(view, &LiveMarkdownTextView::textEdited);
    undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("开头T1\n\n说的话"));
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 0}));
    undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("开头T1"));
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 0}));
    undo();
    undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("开头")) << "typed, then nothing";
    ASSERT_EQ(edits.count(), 3);
    EXPECT_EQ(edits.last().first().toString(), QStringLiteral("开头"));

    redo();
    redo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("开头T1\n\n说的话"));
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 0}));
    redo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("整理后的文字"));
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 0}));

    view->setHostText(QStringLiteral("另一条"));
    undo();
    EXPECT_EQ(view->markdownText(), QStringLiteral("另一条"));
}

// Text added after the caret of a long memo, while the reader is halfway down: the view stays
// where it was, the caret with it; a whole new text shows its end, where the caret went.
TEST_F(LongTextTest, AChangedTextLeavesTheReaderWhereTheyWere)
{
    const QString text = spannedLines(400);
    view->setHostText(text);
    const int middle = document()->findBlockByNumber(200).position();
    view->setSelectedRange({middle, 0});
    view->ensureCursorVisible();
    QCoreApplication::processEvents();
    QScrollBar *scroll = view->verticalScrollBar();
    const int offset = scroll->value();
    ASSERT_GT(offset, 0);

    view->changeHostText(text + QStringLiteral("\n\n说的话"));
    EXPECT_EQ(view->textCursor().position(), middle);
    EXPECT_EQ(scroll->value(), offset);
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect()));

    view->changeHostText(QString(text).replace(QStringLiteral("写在"), QStringLiteral("放在")));
    EXPECT_EQ(view->textCursor().position(), view->markdownText().size());
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect()));
}
