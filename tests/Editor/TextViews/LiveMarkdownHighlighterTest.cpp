#include "Editor/TextViews/LiveMarkdownHighlighter.h"
#include "DesignSystem/DSColors.h"
#include "Editor/TextViews/LiveMarkdownDocumentLayout.h"
#include "Editor/TextViews/LiveMarkdownFormats.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/HeldExecutor.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The format the highlighter drew at `position`.
QTextCharFormat drawnAt(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length)
            return range.format;
    }
    return {};
}

QColor foregroundAt(const QTextDocument &document, int position)
{
    return drawnAt(document, position).foreground().color();
}

} // namespace

TEST(LiveMarkdownHighlighter, DrawsBothRuleSets)
{
    const QString text = QStringLiteral("**b** *i* #tag <span style=\"color:#00ff00\">c</span>\n"
                                        "<span style=\"font-size:0px\">s</span>");
    for (const auto rules : {LiveMarkdownStyler::Rules::QuickInput, LiveMarkdownStyler::Rules::FocusEditor}) {
        QTextDocument document;
        LiveMarkdownHighlighter highlighter(&document, rules);
        QCoreApplication::processEvents(); // the highlighter starts once the event loop runs
        highlighter.setBodyFontSize(15);
        document.setPlainText(text);

        EXPECT_EQ(foregroundAt(document, 0).alpha(), 0);
        EXPECT_LE(drawnAt(document, 0).font().pointSizeF(), 0.75); // a pixel
        EXPECT_EQ(drawnAt(document, 2).font().weight(), QFont::Bold);
        EXPECT_TRUE(drawnAt(document, 7).font().italic());
        EXPECT_EQ(foregroundAt(document, 6), DS::Colors::tertiaryText());
        EXPECT_EQ(drawnAt(document, 11).font().weight(), QFont::Medium);
        const int colored = int(text.indexOf(u'>') + 1);
        EXPECT_EQ(foregroundAt(document, colored), QColor(0, 0xFF, 0));
        EXPECT_EQ(drawnAt(document, colored).font().weight(),
                  rules == LiveMarkdownStyler::Rules::FocusEditor ? QFont::Medium : QFont::Normal);
        // "0px" would hide the text: it is drawn at the smallest size instead.
        const int sized = int(text.indexOf(u'>', text.indexOf(u'\n')) + 1);
        EXPECT_NEAR(drawnAt(document, sized).font().pointSizeF(), 8 * 72.0 / 96.0, 0.01);
    }
}

TEST(LiveMarkdownHighlighter, RecoloursTagsWithoutTouchingTextOrUndo)
{
    QTextDocument document;
    LiveMarkdownHighlighter highlighter(&document, LiveMarkdownStyler::Rules::QuickInput);
    QCoreApplication::processEvents();
    QTextCursor(&document).insertText(QStringLiteral("a #work b"));
    const int undoSteps = document.availableUndoSteps();
    const QString before = document.toPlainText();

    highlighter.setTagColors({{QStringLiteral("work"), QStringLiteral("#123456")}});

    EXPECT_EQ(foregroundAt(document, 2), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(foregroundAt(document, 4), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(drawnAt(document, 4).background().color(), DS::Colors::withOpacity(QColor(0x12, 0x34, 0x56), 0.1));
    EXPECT_EQ(foregroundAt(document, 0), DS::Colors::primaryText());
    EXPECT_EQ(document.toPlainText(), before);
    EXPECT_EQ(document.availableUndoSteps(), undoSteps);
    EXPECT_FALSE(document.isRedoAvailable());
}

TEST(LiveMarkdownHighlighter, AnEditRestylesOtherBlocksWhoseStylingItChanged)
{
    QTextDocument document;
    LiveMarkdownHighlighter highlighter(&document, LiveMarkdownStyler::Rules::FocusEditor);
    QCoreApplication::processEvents();
    document.setPlainText(QStringLiteral("<span style=\"color:#ff0000\">first\nsecond\nthird"));
    EXPECT_EQ(foregroundAt(document, 28), DS::Colors::primaryText());

    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("</span>"));

    EXPECT_EQ(foregroundAt(document, 28), QColor(0xFF, 0, 0)); // in the first block, not edited
    EXPECT_EQ(foregroundAt(document, int(document.toPlainText().indexOf(QStringLiteral("second")))),
              QColor(0xFF, 0, 0));

    end.deletePreviousChar();
    EXPECT_EQ(foregroundAt(document, 28), DS::Colors::primaryText());
}

namespace {

// Counts the blocks the highlighter styles.
class CountingHighlighter : public LiveMarkdownHighlighter {
public:
    using LiveMarkdownHighlighter::LiveMarkdownHighlighter;
    int styled = 0;

protected:
    void highlightBlock(const QString &text) override
    {
        // A block passed over while a whole-text styling is on its way is not styled.
        if (!isStylingPending())
            ++styled;
        LiveMarkdownHighlighter::highlightBlock(text);
    }
};

// Runs the event loop until what an edit reaching far left to restyle is restyled.
void settle(const LiveMarkdownHighlighter &highlighter)
{
    for (int turn = 0; highlighter.isStylingPending() && turn < 10000; ++turn)
        QCoreApplication::processEvents();
}

// Every block's drawn formats against those of styling the whole text.
void expectDrawnAsTheWholeText(const QTextDocument &document, LiveMarkdownStyler::Rules rules, const char *step)
{
    const QString text = document.toPlainText();
    const LiveMarkdownFormats formats(14, {});
    for (const LiveMarkdownStyleRun &run : LiveMarkdownStyler::runs(text, rules)) {
        const QTextCharFormat expected = formats.format(run.style);
        for (qsizetype at = run.start; at < run.end(); ++at) {
            if (text.at(at) == u'\n')
                continue;
            const QTextCharFormat drawn = drawnAt(document, int(at));
            ASSERT_EQ(drawn.foreground(), expected.foreground()) << step << " at " << at;
            ASSERT_EQ(drawn.font().pointSizeF(), expected.font().pointSizeF()) << step << " at " << at;
            ASSERT_EQ(drawn.font().weight(), expected.font().weight()) << step << " at " << at;
        }
    }
}

} // namespace

// A keystroke restyles the block it lands in and no other; an edit that opens or closes
// something reaching over lines (a span, a fence) restyles the blocks under it too, so the
// drawing always agrees with styling the whole text.
TEST(LiveMarkdownHighlighter, AnEditRestylesOnlyTheBlocksItChanges)
{
    for (const auto rules : {LiveMarkdownStyler::Rules::QuickInput, LiveMarkdownStyler::Rules::FocusEditor}) {
        QTextDocument document;
        CountingHighlighter highlighter(&document, rules);
        QCoreApplication::processEvents();
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines.append(QStringLiteral("line %1 #tag%1 *i* `c` **b**").arg(i));
        document.setPlainText(lines.join(u'\n'));
        QCoreApplication::processEvents();

        highlighter.styled = 0;
        QTextCursor typing(document.findBlockByNumber(150));
        typing.movePosition(QTextCursor::EndOfBlock);
        typing.insertText(QStringLiteral("x"));
        EXPECT_EQ(highlighter.styled, 1);

        const struct {
            int block;
            const char *inserted;
        } edits[] = {{10, "<span style=\"color:#ff0000\">"},
                     {20, "</span>"},
                     {30, "```"},
                     {40, "```"},
                     {5, "<b "},
                     {45, ">"},
                     {12, "**"},
                     {60, "**"}};
        for (const auto &edit : edits) {
            QTextCursor cursor(document.findBlockByNumber(edit.block));
            cursor.insertText(QString::fromUtf8(edit.inserted));
            settle(highlighter);
            expectDrawnAsTheWholeText(document, rules, edit.inserted);
        }
        for (const auto &edit : edits) {
            QTextCursor cursor(document.findBlockByNumber(edit.block));
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor,
                                int(QString::fromUtf8(edit.inserted).size()));
            cursor.removeSelectedText();
            settle(highlighter);
            expectDrawnAsTheWholeText(document, rules, edit.inserted);
        }
    }
}

namespace {

// Lines of every kind of styling, `count` of them.
QString formattedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(
            QStringLiteral("第%1行 #标签%1 *斜体* `代码` **粗体** <span style=\"color:#ff0000\">红</span>").arg(i));
    return lines.join(u'\n');
}

} // namespace

// A text put in as a whole is styled as a whole: no block is styled on its own, and every
// block has its formats before the document lays it out.
TEST(LiveMarkdownHighlighter, AReplacedTextIsStyledInOnePassBeforeItIsLaidOut)
{
    for (const auto rules : {LiveMarkdownStyler::Rules::QuickInput, LiveMarkdownStyler::Rules::FocusEditor}) {
        QTextDocument document;
        auto *layout = new LiveMarkdownDocumentLayout(&document);
        document.setDocumentLayout(layout);
        document.setPageSize(QSizeF(400, -1));
        CountingHighlighter highlighter(&document, rules);
        QCoreApplication::processEvents();
        highlighter.styled = 0;
        int restyles = 0;
        QObject::connect(&highlighter, &LiveMarkdownHighlighter::aboutToRestyleWholeText, [&] {
            ++restyles;
            EXPECT_EQ(document.firstBlock().layout()->lineCount(), 0) << "laid out before its styling";
        });

        // As a text view puts a new text in: held, and styled once it is in.
        highlighter.hold();
        QTextCursor(&document).insertText(formattedLines(200));
        highlighter.restyleAll();

        EXPECT_EQ(highlighter.styled, 0);
        EXPECT_EQ(restyles, 1);
        EXPECT_FALSE(highlighter.isStylingPending());
        expectDrawnAsTheWholeText(document, rules, "replaced");
        EXPECT_GT(layout->blockBoundingRect(document.lastBlock()).height(), 0);
    }
}

// A text view's new long text is styled on a worker and shows plain meanwhile; then its
// blocks are styled a stretch per turn. Typing goes on throughout and never starts the
// styling over: it lands once, for the text as it is by then.
TEST(LiveMarkdownHighlighter, TypingWhileALongTextIsStyledNeverStartsTheStylingOver)
{
    HeldExecutor worker;
    QuickInputTextView view;
    view.setStylingExecutor(&worker);
    view.resize(600, 400);
    auto *highlighter = view.document()->findChild<LiveMarkdownHighlighter *>();
    ASSERT_NE(highlighter, nullptr);
    int restyles = 0;
    QObject::connect(highlighter, &LiveMarkdownHighlighter::wholeTextRestyled, [&] { ++restyles; });

    // A short text is styled at once.
    view.setHostText(formattedLines(40));
    EXPECT_EQ(restyles, 1);
    EXPECT_EQ(worker.count(), 0);
    expectDrawnAsTheWholeText(*view.document(), LiveMarkdownStyler::Rules::QuickInput, "short");
    restyles = 0;

    const QString text = formattedLines(400);
    ASSERT_GT(text.size(), LiveMarkdownHighlighter::backgroundStylingLength);
    view.setHostText(text);
    EXPECT_TRUE(view.isStylingPending());
    EXPECT_EQ(worker.count(), 1);
    EXPECT_TRUE(view.document()->firstBlock().layout()->formats().isEmpty()) << "plain until styled";

    view.setFocus();
    const auto typeAt = [&](int block, const QString &typed) {
        QTextCursor cursor(view.document()->findBlockByNumber(block));
        view.setTextCursor(cursor);
        QTest::keyClicks(&view, typed);
    };
    // Typed while the worker finds the text's reach, and while the stretches land.
    typeAt(7, QStringLiteral("#new "));
    worker.runAll();
    EXPECT_EQ(worker.count(), 0) << "nothing sent back to the worker";
    int turns = 0;
    for (; view.isStylingPending() && turns < 10000; ++turns) {
        if (turns % 3 == 0)
            typeAt(300 - turns, QStringLiteral("*x* "));
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(view.isStylingPending());
    EXPECT_GE(turns, text.size() / LiveMarkdownHighlighter::stretchLength);
    EXPECT_EQ(worker.count(), 0);
    EXPECT_EQ(restyles, 1);
    EXPECT_TRUE(view.markdownText().contains(QStringLiteral("#new 第7行")));
    expectDrawnAsTheWholeText(*view.document(), LiveMarkdownStyler::Rules::QuickInput, "typed while styled");
}

// An edit that changes the styling far below it (an HTML tag closed many lines further
// down, inside which no tag is coloured) restyles a stretch at once and the rest a stretch per
// turn.
TEST(LiveMarkdownHighlighter, AnEditReachingFarRestylesTheRestAStretchPerTurn)
{
    QTextDocument document;
    CountingHighlighter highlighter(&document, LiveMarkdownStyler::Rules::FocusEditor);
    QCoreApplication::processEvents();
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines.append(QStringLiteral("第%1行 #标签%1 *斜体* `代码` **粗体**").arg(i));
    document.setPlainText(lines.join(u'\n'));
    EXPECT_FALSE(highlighter.isStylingPending()) << "a new text is styled by the edit that puts it in";
    QTextCursor(document.findBlockByNumber(1)).insertText(QStringLiteral("<b "));
    const int shortestLine = document.firstBlock().length();

    const struct {
        const char *name;
        std::function<void()> edit;
    } edits[] = {
        {"closed far below", [&] { QTextCursor(document.findBlockByNumber(900)).insertText(QStringLiteral(">")); }},
        {"opened no more", [&] { QTextCursor(document.findBlockByNumber(1)).deleteChar(); }},
    };
    for (const auto &edit : edits) {
        highlighter.styled = 0;
        edit.edit();
        EXPECT_LE(highlighter.styled, LiveMarkdownHighlighter::stretchLength / shortestLine + 3) << edit.name;
        EXPECT_TRUE(highlighter.isStylingPending()) << edit.name;
        settle(highlighter);
        expectDrawnAsTheWholeText(document, LiveMarkdownStyler::Rules::FocusEditor, edit.name);
    }
}

// A long text restyled while the reader is halfway down: each stretch laid out again above
// them moves the view along, so they still read the same line afterwards.
TEST(LiveMarkdownHighlighter, ALongTextRestyledInStretchesKeepsTheLineTheReaderIsOn)
{
    HeldExecutor worker;
    QuickInputTextView view;
    view.setStylingExecutor(&worker);
    view.resize(600, 400);
    view.show();
    view.setHostText(formattedLines(600));
    worker.runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isStylingPending(); }, 10000));

    const QTextBlock reading = view.document()->findBlockByNumber(450);
    view.verticalScrollBar()->setValue(
        int(view.document()->documentLayout()->blockBoundingRect(reading).top()));
    const int firstVisible = view.cursorForPosition(QPoint(0, 0)).block().blockNumber();
    ASSERT_GE(firstVisible, 449);

    view.setBodyFontSize(22); // every line taller: the stretches above the reader grow
    worker.runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isStylingPending(); }, 10000));
    EXPECT_EQ(view.cursorForPosition(QPoint(0, 0)).block().blockNumber(), firstVisible);
}
