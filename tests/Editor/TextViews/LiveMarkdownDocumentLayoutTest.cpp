#include "Editor/TextViews/LiveMarkdownDocumentLayout.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr qreal pageWidth = 360;

// Lines of Chinese and Latin text, some long enough to wrap, some empty.
QString mixedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0: lines.append(QStringLiteral("第%1行 短的一行").arg(i)); break;
        case 1:
            lines.append(QStringLiteral("line %1 with words enough to wrap at least once on a narrow page, ")
                             .arg(i)
                             .repeated(2));
            break;
        case 2: lines.append(QString()); break;
        default:
            lines.append(QStringLiteral("很长的一行中文，写到页面放不下为止，要折成好几行才能放得下。").repeated(3));
            break;
        }
    }
    return lines.join(u'\n');
}

// A document as an editor's: lines 8 points apart, no margin, a page width.
void prepare(QTextDocument &document)
{
    document.setDocumentMargin(0);
    document.setPageSize(QSizeF(pageWidth, -1));
    QTextBlockFormat spacing;
    spacing.setLineHeight(8, QTextBlockFormat::LineDistanceHeight);
    QTextCursor(&document).mergeBlockFormat(spacing);
}

// The height Qt's own layout gives the same text, laid out in full.
qreal referenceHeight(const QTextDocument &laidOut)
{
    QTextDocument reference;
    prepare(reference);
    reference.setPageSize(laidOut.pageSize());
    QTextCursor(&reference).insertText(laidOut.toPlainText());
    return reference.documentLayout()->documentSize().height();
}

void layOutEverything(const LiveMarkdownDocumentLayout &layout)
{
    for (int turn = 0; !layout.isLaidOut() && turn < 10000; ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(layout.isLaidOut());
}

class LiveMarkdownDocumentLayoutTest : public ::testing::Test {
protected:
    LiveMarkdownDocumentLayoutTest()
    {
        document.setDocumentLayout(layout);
        prepare(document);
        layout->setViewportHeight(200);
    }

    QRectF rectOf(int number) const { return layout->blockBoundingRect(document.findBlockByNumber(number)); }

    QTextDocument document;
    LiveMarkdownDocumentLayout *layout = new LiveMarkdownDocumentLayout(&document);
};

} // namespace

// Every block has its place the moment it is in: the last one is found at the bottom of the
// document at once, with only the screen above it laid out; the rest follows a stretch per
// turn and ends where Qt's own layout ends.
TEST_F(LiveMarkdownDocumentLayoutTest, EveryBlockHasItsPlaceAtOnceAndTheRestIsLaidOutAStretchAtATime)
{
    const QString text = mixedLines(2000);
    QTextCursor(&document).insertText(text);
    ASSERT_FALSE(layout->isLaidOut());

    const int last = document.blockCount() - 1;
    EXPECT_EQ(rectOf(last).bottom(), layout->documentSize().height());
    EXPECT_GT(rectOf(last).top(), 0);
    EXPECT_GT(document.lastBlock().layout()->lineCount(), 0);
    EXPECT_GT(document.findBlockByNumber(last - 1).layout()->lineCount(), 0) << "on the screen above the last";
    EXPECT_EQ(document.findBlockByNumber(last / 2).layout()->lineCount(), 0) << "far from anything looked at";

    int turns = 0;
    for (; !layout->isLaidOut() && turns < 10000; ++turns)
        QCoreApplication::processEvents();
    EXPECT_GE(turns, text.size() / LiveMarkdownDocumentLayout::stepLength);
    EXPECT_EQ(layout->documentSize().height(), referenceHeight(document));
    qreal bottom = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        ASSERT_EQ(rect.top(), bottom) << block.blockNumber();
        ASSERT_GT(rect.height(), 0) << block.blockNumber();
        bottom = rect.bottom();
    }
}

// Edits of every shape keep each block where it belongs: block numbers, heights and places
// agree with Qt's own layout of the edited text.
TEST_F(LiveMarkdownDocumentLayoutTest, EditsKeepEveryBlockInItsPlace)
{
    QTextCursor(&document).insertText(mixedLines(400));
    layOutEverything(*layout);
    const auto at = [&](int block, int offset = 0) {
        QTextCursor cursor(document.findBlockByNumber(block));
        cursor.setPosition(cursor.position() + offset);
        return cursor;
    };
    const struct {
        const char *name;
        std::function<void()> edit;
    } edits[] = {
        {"a character", [&] { at(100, 3).insertText(QStringLiteral("x")); }},
        {"a line break", [&] { at(101, 2).insertText(QStringLiteral("\n")); }},
        {"lines pasted", [&] { at(50).insertText(mixedLines(30)); }},
        {"lines removed",
         [&] {
             QTextCursor cursor = at(10, 1);
             cursor.setPosition(document.findBlockByNumber(60).position() + 3, QTextCursor::KeepAnchor);
             cursor.removeSelectedText();
         }},
        {"the last line removed",
         [&] {
             QTextCursor cursor(&document);
             cursor.movePosition(QTextCursor::End);
             cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
             cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             cursor.removeSelectedText();
         }},
        {"undone", [&] { document.undo(); }},
        {"formats changed", [&] { document.markContentsDirty(0, document.characterCount()); }},
        {"a narrower page", [&] { document.setPageSize(QSizeF(pageWidth / 2, -1)); }},
        {"everything replaced",
         [&] {
             QTextCursor cursor(&document);
             cursor.select(QTextCursor::Document);
             cursor.insertText(mixedLines(90));
         }},
    };
    for (const auto &edit : edits) {
        edit.edit();
        layOutEverything(*layout);
        EXPECT_EQ(layout->documentSize().height(), referenceHeight(document)) << edit.name;
        EXPECT_EQ(layout->blockBoundingRect(document.lastBlock()).bottom(), layout->documentSize().height())
            << edit.name;
    }
}

// A point finds the block drawn there, and a block's place finds the block again.
TEST_F(LiveMarkdownDocumentLayoutTest, HitsFindTheBlockDrawnThere)
{
    QTextCursor(&document).insertText(mixedLines(300));
    for (const int number : {0, 1, 150, 298, 299}) {
        const QRectF rect = rectOf(number);
        const QTextBlock block = document.findBlockByNumber(number);
        EXPECT_EQ(layout->hitTest(rect.topLeft() + QPointF(0, 1), Qt::FuzzyHit), block.position()) << number;
        const int inside = layout->hitTest(rect.center(), Qt::FuzzyHit);
        EXPECT_TRUE(block.contains(inside)) << number;
    }
    EXPECT_EQ(layout->hitTest(QPointF(1, layout->documentSize().height() + 50), Qt::FuzzyHit),
              document.lastBlock().position() + document.lastBlock().length() - 1);
    EXPECT_EQ(layout->hitTest(QPointF(pageWidth - 1, layout->documentSize().height() + 50), Qt::ExactHit), -1);
}
