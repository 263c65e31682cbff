/*
 * Drives a Markdown body as an exposed widget and checks what it draws, hosts, copies and opens.
 * Fixture tests build the body through show(), then read it along two paths: bodyLayout() for
 * block frames and text positions, and hostedWidget() for the child widget of a code block, table
 * or diagram. Block indices count from 0 in the order of the Markdown source. Feedback timing runs
 * on a clock advanced by hand. Theme, URL handlers and diagram factory are shared by the whole
 * process, so a test that changes one puts it back. Tests of a body inside a parent widget build
 * their own hierarchy instead of using the fixture.
 */
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Core/Concurrency/Background.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/MarkdownViews/CopyableCodeBlockView.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"
#include "Editor/MarkdownViews/MarkdownLinkOpener.h"
#include "Editor/MarkdownViews/MarkdownTableView.h"
#include "Editor/MarkdownViews/SidewaysScrollArea.h"
#include "UrlRecorder.h"
#include "support/ClickedButtons.h"
#include "support/ManualScheduler.h"
#include "support/StrikeLineProbe.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Holds one shown body and the clock it runs on. The view is declared after the clock and so is
// destroyed before it, which keeps the scheduler's source alive for as long as the view exists.
class MarkdownTextViewTest : public ::testing::Test {
protected:
    // Replaces the current view, so pointers and references taken from an earlier show() dangle
    // after the next one. The scheduler goes in before the view is shown, and the height comes
    // from heightForWidth(), so the whole body is exposed and can be clicked or grabbed anywhere.
    MarkdownTextView &show(const QString &body, const MarkdownRenderOptions &options = {}, int width = 480)
    {
        view = std::make_unique<MarkdownTextView>(body, options);
        view->setScheduler(clock.scheduler());
        view->resize(width, view->heightForWidth(width));
        view->show();
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function. A failed exposure is therefore reported while the test carries on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    // Null when the block hosts no widget or one of another type, as qobject_cast passes null
    // through. Callers assert the result before they go on to use it.
    CopyableCodeBlockView *codeView(int block = 0) const
    {
        return qobject_cast<CopyableCodeBlockView *>(view->hostedWidget(block));
    }

    // Plain wheel movement goes on to the enclosing scroll area; sideways movement and Shift
    // with the wheel scroll the area, and back.
    static void expectWheelScrollsOnlySideways(SidewaysScrollArea *area)
    {
        // The area must have something to scroll: with a maximum of 0 the bar could not move and
        // the rows that expect scrolling would fail.
        QScrollBar *bar = area->horizontalScrollBar();
        const struct {
            const char *what;
            QPoint delta;
            Qt::KeyboardModifiers modifiers;
            bool scrolls;
        } wheels[] = {
            {"down", {0, -120}, Qt::NoModifier, false},
            {"sideways", {-120, 0}, Qt::NoModifier, true},
            {"sideways back", {120, 0}, Qt::NoModifier, true},
            {"down with shift", {0, -120}, Qt::ShiftModifier, true},
            {"up with shift", {0, 120}, Qt::ShiftModifier, true},
        };
        // Starting halfway leaves room in both directions, so a wheel that scrolls cannot be
        // mistaken for one stopped at an end of the range.
        bar->setValue(bar->maximum() / 2);
        for (const auto &wheel : wheels) {
            // The position carries over from row to row, so each wheel is judged against the value
            // just before it and not against the middle.
            const int before = bar->value();
            // The pixel delta is left null, so the movement is carried by the angle delta alone;
            // 120 is one notch of an ordinary wheel.
            QWheelEvent event(QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), QPoint(), wheel.delta, Qt::NoButton,
                              wheel.modifiers, Qt::NoScrollPhase, false);
            // sendEvent() delivers synchronously, so both the accepted flag and the bar's value
            // can be read right after it.
            QApplication::sendEvent(area->viewport(), &event);
            // Qt offers a wheel event that stays unaccepted to the parent widget, which is how a
            // page around the area gets to scroll. The flag is checked as well as the bar, since
            // an area that stood still but accepted the event would still stop the page.
            EXPECT_EQ(event.isAccepted(), wheel.scrolls) << wheel.what;
            EXPECT_EQ(bar->value() != before, wheel.scrolls) << wheel.what;
            // One of the two components is zero in each row, so their sum keeps the sign of the
            // movement: {0, -120} gives -120, towards the end, and {120, 0} gives 120, back to the
            // start.
            const bool towardsEnd = wheel.delta.x() + wheel.delta.y() < 0;
            if (wheel.scrolls) {
                EXPECT_EQ(bar->value() > before, towardsEnd) << wheel.what;
            }
        }
    }

    ManualScheduler clock;
    std::unique_ptr<MarkdownTextView> view;
};

} // namespace

TEST_F(MarkdownTextViewTest, CodeBlocksShowTheLanguageUpperCasedOrNoLabel)
{
    // Block 0 names a language and block 1 does not. The tags in block 1 would vanish from the
    // picture if the label took the code for rich text.
    show(QStringLiteral("```swift\nlet x = 1\n```\n```\n<u>plain</u>\n```"));
    ASSERT_TRUE(codeView(0));
    ASSERT_TRUE(codeView(1));
    EXPECT_EQ(codeView(0)->languageLabel()->text(), QStringLiteral("SWIFT"));
    EXPECT_EQ(codeView(0)->languageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(codeView(1)->languageLabel(), nullptr);
    EXPECT_TRUE(codeView(1)->copyButton()->isVisible());
    EXPECT_EQ(codeView(1)->codeLabel()->text(), QStringLiteral("<u>plain</u>"));
    EXPECT_EQ(codeView(1)->codeLabel()->textFormat(), Qt::PlainText);
    // Converts points to pixels at 96 dpi: 13 pixels are 9.75 points, and 9.75 * 96 / 72 is 13.
    EXPECT_DOUBLE_EQ(codeView(0)->codeLabel()->font().pointSizeF() * 96 / 72, 13);
    // The child sits in its block's frame.
    EXPECT_EQ(codeView(1)->geometry(), view->bodyLayout().boxes().at(1).frame.toAlignedRect());
}

TEST_F(MarkdownTextViewTest, CopyPutsExactlyTheCodeOnTheClipboardWithFeedbackFor1200ms)
{
    show(QStringLiteral("```python\nprint(1)\n  indented\n```"));
    CopyableCodeBlockView *code = codeView();
    ASSERT_TRUE(code);
    // Emptied first, so that text left there earlier cannot satisfy the check after the click.
    QApplication::clipboard()->clear();
    EXPECT_EQ(code->copyButton()->toolTip(), QStringLiteral("复制代码"));
    EXPECT_EQ(code->copyButton()->property("symbol").toString(), QStringLiteral("doc.on.doc"));

    QTest::mouseClick(code->copyButton(), Qt::LeftButton);
    // The fence lines and the line break before the closing fence are not part of the code, while
    // the indentation of the second line is.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("print(1)\n  indented"));
    EXPECT_TRUE(code->isCopied());
    EXPECT_EQ(code->copyButton()->toolTip(), QStringLiteral("已复制"));
    EXPECT_EQ(code->copyButton()->property("symbol").toString(), QStringLiteral("checkmark"));
    // The two steps bracket the limit: still copied at 1199 ms, over at exactly 1200 ms.
    clock.advance(1199ms);
    EXPECT_TRUE(code->isCopied());
    clock.advance(1ms);
    EXPECT_FALSE(code->isCopied());
    EXPECT_EQ(code->copyButton()->toolTip(), QStringLiteral("复制代码"));

    // A second click 1 s after the first: the first click's timer ends the feedback.
    QTest::mouseClick(code->copyButton(), Qt::LeftButton);
    clock.advance(1000ms);
    QTest::mouseClick(code->copyButton(), Qt::LeftButton);
    // 1000 + 199 is 1199 ms after the first click, and the next millisecond reaches 1200. Had the
    // second click restarted the timer, the feedback would last until 2200.
    clock.advance(199ms);
    EXPECT_TRUE(code->isCopied());
    clock.advance(1ms);
    EXPECT_FALSE(code->isCopied());
}

TEST_F(MarkdownTextViewTest, StaticImageModeHasNoCodeViewAndNoScrollingTable)
{
    MarkdownRenderOptions options;
    options.isStaticImage = true;
    // At 600 wide the table becomes the hosted widget itself, without a scroll area around it, and
    // takes the full width given to the body.
    show(QStringLiteral("```swift\nlet x = 1\n```\n| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |"), options, 600);
    EXPECT_EQ(view->hostedWidget(0), nullptr);
    // findChildren() searches at every depth, so this also rules out a copy button nested inside
    // some other child.
    EXPECT_EQ(view->findChildren<QToolButton *>().size(), 0);
    auto *table = qobject_cast<MarkdownTableView *>(view->hostedWidget(1));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->width(), 600);
    EXPECT_EQ(view->findChildren<SidewaysScrollArea *>().size(), 0);
}

TEST_F(MarkdownTextViewTest, AWideTableScrollsSidewaysWhileTheMemoKeepsItsWidth)
{
    // Block 0 is the paragraph before the table, block 1 the table with eight long headers
    // numbered 0 to 7, and block 2 the paragraph after it. The body row fills only two of the
    // eight columns.
    QString body = QStringLiteral("前言\n\n|");
    for (int i = 0; i < 8; ++i)
        body += QStringLiteral(" 很长很长的列标题%1 |").arg(i);
    body += QStringLiteral("\n|") + QStringLiteral("---|").repeated(8) + QStringLiteral("\n| 短 | 行 |\n\n后文");
    show(body, {}, 420);
    EXPECT_EQ(view->tableContainerWidth(), 420);
    auto *area = qobject_cast<SidewaysScrollArea *>(view->hostedWidget(1));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->width(), 420);
    // The grid keeps its own width inside the area; only the area is held to the 420 of the body.
    EXPECT_GT(area->widget()->width(), 420);
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->width(), 420);
    // A mouse without a sideways wheel reaches the rest through the bar under the grid.
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    // The bar gets room of its own below the grid. Were it taken out of the grid's height, the
    // viewport would be shorter than the table and the last row would be partly hidden.
    EXPECT_EQ(area->height(), area->widget()->height() + area->horizontalScrollBar()->height());
    EXPECT_EQ(area->viewport()->height(), area->widget()->height());

    expectWheelScrollsOnlySideways(area);

    // A narrower memo lays the table out for its new width.
    view->resize(300, view->heightForWidth(300));
    // The same area pointer is read after the resize, so the check also relies on the view keeping
    // its hosted widget and only giving it new geometry.
    EXPECT_EQ(view->tableContainerWidth(), 300);
    EXPECT_EQ(area->width(), 300);
}

TEST_F(MarkdownTextViewTest, ALongCodeBlockShowsEveryLineAndScrollsToItsLongestOne)
{
    // More lines and a longer line than two thirds of any screen hold.
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    // The longest line is the 41st, in the middle of the block, so the width has to come from all
    // lines and not just from the first or last.
    lines[40] = QStringLiteral("wide ") + QStringLiteral("x").repeated(600) + QStringLiteral(" end");
    show(QStringLiteral("```\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n```"), {}, 420);
    QLabel *code = codeView()->codeLabel();
    // The label has its full natural size and is not squeezed to the body; the area around it does
    // the clipping.
    EXPECT_EQ(code->size(), code->sizeHint());
    // The spare pixel here and in the width check below allows for rounding in the font metrics.
    EXPECT_GE(code->height(), 80 * code->fontMetrics().lineSpacing() - 1);
    EXPECT_GT(code->width(), code->fontMetrics().horizontalAdvance(lines[40]) - 1);

    auto *area = codeView()->findChild<SidewaysScrollArea *>();
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_EQ(area->viewport()->height(), code->height()) << "every line shows without a vertical scroll";
    // The body itself must be tall enough to hold the block down to its lower edge, or the last
    // lines would be cut off by the view instead of by the area.
    EXPECT_GE(view->height(), codeView()->geometry().bottom());
    expectWheelScrollsOnlySideways(area);

    // A block that fits has no bar and takes no room for one.
    show(QStringLiteral("```\nshort\n```"), {}, 420);
    // The second show() has destroyed the first view together with its area and label, so
    // everything is looked up again from the new view.
    auto *fitting = codeView()->findChild<SidewaysScrollArea *>();
    EXPECT_FALSE(fitting->horizontalScrollBar()->isVisible());
    EXPECT_EQ(fitting->height(), codeView()->codeLabel()->height());
}

TEST_F(MarkdownTextViewTest, ClickingACheckItemChangesNothing)
{
    const QString body = QStringLiteral("- [ ] 待办\n- [x] 完成");
    show(body);
    // Taken before the clicks and compared pixel by pixel afterwards, which catches a change that
    // is only drawn and never reaches text().
    const QImage before = view->grab().toImage();
    // Aims at the middle of each marker, the spot where a checkbox that could be toggled would
    // react.
    for (const MarkdownBlockBox &box : view->bodyLayout().boxes())
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, box.markerRect.center().toPoint());
    EXPECT_EQ(view->text(), body);
    EXPECT_EQ(view->grab().toImage(), before);
}

// Every checked item's text shows a strike line, short or long, CJK or Latin: the line must
// not lie on the glyphs' own strokes, as it did on 完 and 成 at a third of the ascent, where
// it crossed background only between the glyphs (under a fifth of the width).
TEST_F(MarkdownTextViewTest, CheckedItemsShowAStrikeLineAcrossEveryLineOfTheirText)
{
    // The two long texts get a width of 220 so that they wrap, since each line needs its own
    // strike; the short ones stay at 480.
    const struct {
        const char *text;
        int width;
    } cases[] = {
        {"完成", 480},
        {"完成中文", 480},
        {"done english", 480},
        {"今天的事情都已经完成了，明天再继续整理剩下的笔记和照片", 220},
        {"finished the long report and sent it to everyone on the list", 220},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Each call replaces the view, so the last picture drawn is the one the view still shows.
        const auto drawing = [&](const char *marker) {
            show(QString::fromUtf8(marker) + text, {}, c.width);
            return view->grab().toImage();
        };
        const QImage plain = drawing("- [ ] ");
        // The struck picture must be drawn last: the box read below supplies the line positions
        // for the comparison and has to belong to the checked item.
        const QImage struck = drawing("- [x] ");
        const MarkdownBlockBox &box = view->bodyLayout().boxes().at(0);
        // Makes sure the narrow cases really wrap; on a single line they would say nothing about
        // the strike on later lines.
        ASSERT_GE(box.text->lineCount(), c.width < 300 ? 2 : 1) << c.text;
        for (int line = 0; line < box.text->lineCount(); ++line) {
            const double top = box.textOrigin.y() + line * (box.text->firstLineHeight() + box.text->lineSpacing());
            const QRect band = QRectF(box.textOrigin.x(), top, c.width - box.textOrigin.x(), box.text->firstLineHeight())
                                   .toAlignedRect();
            // The limit of 0.3 lies clearly above the share of under a fifth that a strike hidden
            // by the strokes reached.
            EXPECT_GE(StrikeLineProbe::visibleShare(struck, plain, band), 0.3) << c.text << ", line " << line + 1;
        }
    }
}

TEST_F(MarkdownTextViewTest, TheHeightFollowsTheWidth)
{
    // One character repeated 400 times, so the height depends on wrapping alone: a narrower line
    // holds fewer of them and more lines are needed.
    show(QString(400, QChar(0x5b57)));
    EXPECT_GT(view->heightForWidth(200), view->heightForWidth(600));
    EXPECT_EQ(view->sizeHint().height(), view->heightForWidth(view->width()));
}

// A body in a widget still being built (a card) is measured once it is shown at its width,
// never at the width its unshown parents have meanwhile.
TEST(MarkdownTextViewWidth, ABodyIsMeasuredOnlyAtTheWidthItIsShownAt)
{
    // As in a card: the body's own column is made visible before the card has a width.
    QWidget card;
    // Both layouts have zero margins, so the width of the card reaches the view unchanged and 420
    // can be expected all the way down.
    auto *content = new QWidget(&card);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *view = new MarkdownTextView(QString(), {}, content);
    stack->addWidget(view);
    // An explicit setVisible() under a hidden card marks the column as wanted but does not put it
    // on screen, so the view must not take this for being shown.
    content->setVisible(true);
    view->setText(QStringLiteral("前言\n\n| 列一 | 列二 |\n|---|---|\n| 一 | 二 |"));
    // Zero means that no table has been laid out yet, although the text is already set.
    EXPECT_EQ(view->tableContainerWidth(), 0);

    auto *column = new QVBoxLayout(&card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    // Sized before it is shown, so the first width at which the body appears is the final one.
    card.resize(420, 300);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(view->width(), 420);
    EXPECT_EQ(view->tableContainerWidth(), 420);
    auto *table = qobject_cast<SidewaysScrollArea *>(view->hostedWidget(1));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->width(), 420);

    // Shown, a new text is laid out at once, at the width it has.
    view->setText(view->text() + QStringLiteral("\n\n后文"));
    // Looked up again because the new text may have brought a new widget for the table. No events
    // are processed in between, so the layout has to happen within setText().
    table = qobject_cast<SidewaysScrollArea *>(view->hostedWidget(1));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->width(), 420);
}

TEST(MarkdownLinkOpener, OnlyWebAndMailLinksOpen)
{
    const struct {
        const char *link;
        bool openable;
    } cases[] = {
        {"https://example.com/a?b=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"zavelo://memo/1", false},
        {"", false},
        {"https://", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownLinkOpener::isOpenable(QUrl(QString::fromUtf8(c.link))), c.openable) << c.link;
    EXPECT_FALSE(MarkdownLinkOpener::open(QStringLiteral("file:///etc/passwd")));
}

TEST_F(MarkdownTextViewTest, ClickedLinksOpenOnlyForWebSchemes)
{
    UrlRecorder recorder;
    const QStringList schemes = {QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("file"),
                                 QStringLiteral("javascript")};
    // The refused schemes get a handler too. A file or script link that was opened by mistake
    // would then be recorded and fail the comparison instead of reaching the desktop.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    show(QStringLiteral("[网站](https://example.com/a)\n\n[文件](file:///etc/passwd)\n\n[脚本](javascript:alert(1))"));
    for (const MarkdownBlockBox &box : view->bodyLayout().boxes()) {
        // A point 8 pixels into the text and halfway down its first line, which falls on the link
        // because each paragraph begins with one.
        const QPointF inLink = box.textOrigin + QPointF(8, box.text->firstLineHeight() / 2);
        // Confirms that the point is on a link, in coordinates relative to the text. Otherwise a
        // click that missed would look just like a link that was refused.
        ASSERT_FALSE(box.text->linkAt(inLink - box.textOrigin).isEmpty());
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, inLink.toPoint());
    }
    // Handlers hold for the whole process, while the recorder lives only as long as this test.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QStringList opened;
    for (const QUrl &url : recorder.opened)
        opened.append(url.toString());
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/a")});
}

// A link clicked in a body, or in one of its tables, while the user types in a field above the
// page that holds the body: it opens once, and the letter, blank and Return typed next go into
// the field.
TEST(MarkdownLinkClick, LeavesTheKeysInTheField)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // Keeps the page of the current row alive after its open function has returned; the next
    // emplace() destroys it before building the new one.
    std::optional<ClickedButtons::FieldAbovePage> shown;
    // Returns a function that builds the page when the row is run. The body and the link finder
    // are copied into it, as they are parameters that end with this call, while the recorder and
    // the page are referred to and outlive the rows.
    const auto open = [&](const QString &body,
                          const std::function<QPair<QWidget *, QPoint>(MarkdownTextView &)> &link) {
        return [&, body, link] {
            // The recorder serves both rows, so each has to start counting from zero.
            recorder.opened.clear();
            auto *view = new MarkdownTextView(body);
            shown.emplace(view);
            // Carries out the pending layout requests now, so the link's position is worked out
            // from the final geometry.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const auto [widget, at] = link(*view);
            return ClickedButtons::Target(
                widget, shown->field, [&recorder] { return int(recorder.opened.size()); }, at);
        };
    };
    const ClickedButtons::Row rows[] = {
        {.what = "a link",
         .open = open(QStringLiteral("[网站](https://example.com/a)"),
                      [](MarkdownTextView &view) {
                          const MarkdownBlockBox &box = view.bodyLayout().boxes().first();
                          const QPointF inLink = box.textOrigin + QPointF(8, box.text->firstLineHeight() / 2);
                          return QPair<QWidget *, QPoint>(&view, inLink.toPoint());
                      })},
        {.what = "a table's link",
         .open = open(QStringLiteral("| 名称 | 地址 |\n| --- | --- |\n| 网站 | [网站](https://example.com/b) |"),
                      [](MarkdownTextView &view) {
                          auto *table = view.findChild<MarkdownTableView *>();
                          // Row 0 is the header, so row 1, cell 1 is the second column of the body
                          // row, where the link stands. Its text begins inside the cell's padding,
                          // which is added before the 8 pixels.
                          const MarkdownTableGrid::Cell &cell = table->grid().rows().at(1).cells.at(1);
                          const QPointF inLink = cell.frame.topLeft()
                              + QPointF(MarkdownTableGrid::horizontalPadding + 8,
                                        MarkdownTableGrid::verticalPadding + cell.text->firstLineHeight() / 2);
                          return QPair<QWidget *, QPoint>(table, inLink.toPoint());
                      })},
    };
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(MarkdownTextViewTest, DiagramViewsStartAt260AndFollowTheirRenderedHeight)
{
    // A QPointer turns null if the view deletes the widget, so the checks below would notice a
    // diagram that did not survive.
    QPointer<QWidget> diagram;
    QString source;
    // The factory refers to locals of this test, so it must be taken out before they go out of
    // scope.
    MarkdownDiagramSeams::setViewFactory([&](const QString &code, int initialHeight, QWidget *parent) {
        source = code;
        diagram = new QWidget(parent);
        diagram->setFixedHeight(initialHeight);
        return diagram.data();
    });
    show(QStringLiteral("```mermaid\ngraph TD\n```\n后文"));
    MarkdownDiagramSeams::setViewFactory({});
    ASSERT_TRUE(diagram);
    EXPECT_EQ(view->hostedWidget(0), diagram.data());
    EXPECT_EQ(source, QStringLiteral("graph TD"));
    EXPECT_EQ(diagram->height(), 260);

    // Plays the part of a diagram that has finished rendering and turned out lower than its
    // initial 260.
    diagram->setFixedHeight(180);
    // The new height reaches the view through the event loop, and only then are the frames moved.
    QApplication::processEvents();
    EXPECT_EQ(view->bodyLayout().boxes().at(0).frame.height(), 180);
    EXPECT_EQ(diagram->height(), 180);
    // The paragraph follows the diagram at the new height plus the gap of 10 between blocks, so
    // its top moves to 190.
    EXPECT_EQ(view->bodyLayout().boxes().at(1).frame.top(), 180 + 10);
}

TEST_F(MarkdownTextViewTest, DiagramViewsLiveOnlyWhileTheBodyIsShownAndKeepTheirHeight)
{
    QList<std::pair<QPointer<QWidget>, int>> made; // each view made, with its initial height
    MarkdownDiagramSeams::setViewFactory([&](const QString &, int initialHeight, QWidget *parent) {
        auto *diagram = new QWidget(parent);
        diagram->setFixedHeight(initialHeight);
        made.append({diagram, initialHeight});
        return diagram;
    });
    // Counts the views that still exist. Widgets given to deleteLater() are destroyed only when
    // their DeferredDelete event is handled, so those are sent first, after which the QPointers of
    // destroyed views are null.
    const auto liveViews = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(std::count_if(made.cbegin(), made.cend(), [](const auto &entry) { return !entry.first.isNull(); }));
    };
    const QString body = QStringLiteral("```mermaid\ngraph TD\n```\n后文");

    // A body not yet shown makes no view, and measures as it will when shown.
    const int unshownHeight = MarkdownTextView(body).heightForWidth(480);
    EXPECT_TRUE(made.isEmpty());
    show(body);
    ASSERT_EQ(liveViews(), 1);
    // Compared before the diagram changes its height, while both measurements still rest on the
    // initial one.
    EXPECT_EQ(view->heightForWidth(480), unshownHeight);
    made.first().first->setFixedHeight(180);
    QApplication::processEvents();
    const int shownHeight = view->heightForWidth(480);

    // Hidden, as a feed hides a card it keeps aside: the view goes, the height stays.
    view->hide();
    EXPECT_EQ(liveViews(), 0);
    EXPECT_EQ(view->hostedWidget(0), nullptr);
    EXPECT_EQ(view->heightForWidth(480), shownHeight);

    // Shown again: a new view at the height the old one had.
    view->show();
    ASSERT_EQ(liveViews(), 1);
    // The remembered 180 goes to the factory as the initial height, not 260 again, so the body
    // does not jump when it comes back.
    EXPECT_EQ(made.last().second, 180);
    EXPECT_EQ(view->hostedWidget(0), made.last().first.data());
    MarkdownDiagramSeams::setViewFactory({});
}

// A change of theme lays the body out again in the new colours; its child widgets stay, with
// the keyboard focus one of them holds.
TEST_F(MarkdownTextViewTest, AChangeOfThemeRestylesTheBodyKeepingItsChildWidgets)
{
    // Set explicitly, so the first colour does not depend on what was stored before.
    DS::Theme::store(DS::Theme::morning);
    show(QStringLiteral("```\ncode\n```\n\n正文"));
    EXPECT_EQ(view->bodyLayout().boxes().at(1).text->styledText().styleAt(0).foreground,
              DS::Theme(DS::Theme::morning).palette().primaryText);
    // Becomes null if the change of theme deletes the block, which the comparison with codeView(0)
    // further down would then show.
    const QPointer<CopyableCodeBlockView> code = codeView(0);
    ASSERT_TRUE(code);
    code->copyButton()->setFocus();
    DS::Theme::store(DS::Theme::ink);
    // Storing the theme only changes the setting; the announcement is what makes the shown view
    // take it up.
    DSThemeChange::announce();
    // The colour is copied while ink is stored, and the setting goes back to morning before the
    // checks.
    const auto colour = view->bodyLayout().boxes().at(1).text->styledText().styleAt(0).foreground;
    DS::Theme::store(DS::Theme::morning);
    EXPECT_EQ(colour, DS::Theme(DS::Theme::ink).palette().primaryText);
    EXPECT_EQ(codeView(0), code.data());
    // focusWidget() names the child that last asked for focus even if the window is not active, so
    // the check does not depend on the window system granting activation.
    EXPECT_EQ(view->focusWidget(), code->copyButton());
}

// An expanded memo of thousands of paragraphs is parsed off the main thread, the view keeping
// what it showed meanwhile, and laid out only where it is painted: scrolling lays out the
// blocks it brings into view and lets those it leaves go.
TEST(MarkdownTextViewLongBody, IsParsedInTheBackgroundAndLaidOutOnlyWhereItIsPainted)
{
    // Grown until it passes the view's own limit, so the test still gets a background parse if
    // that limit changes.
    QString text;
    for (int i = 0; text.size() <= MarkdownTextView::backgroundParseUnits; ++i)
        text += QStringLiteral("第 %1 段：一段足够长的文字，用来撑满这一行的宽度。\n\n").arg(i);
    QScrollArea area;
    auto *view = new MarkdownTextView(QStringLiteral("before"));
    area.setWidget(view);
    area.setWidgetResizable(true);
    area.resize(640, 480);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    view->setText(text);
    EXPECT_TRUE(view->isParsing());
    EXPECT_EQ(view->bodyLayout().boxes().size(), 1) << "what it showed stays until the blocks are in";
    // Waiting ends the work on the other thread; its result is taken over on this one, which needs
    // a turn of the event loop.
    Background::waitForDone();
    QCoreApplication::processEvents();
    ASSERT_FALSE(view->isParsing());
    const MarkdownLazyBodyLayout *layout = view->lazyLayout();
    ASSERT_NE(layout, nullptr);
    // A further turn lets the view paint, as blocks are laid out only by being painted.
    QCoreApplication::processEvents();
    EXPECT_GT(layout->laidOutCount(), 0);
    // An upper bound well below the number of paragraphs. Meanwhile the view must still claim
    // roughly its full height, more than 40 times the 480 of the area, for the scroll bar to span
    // the text.
    EXPECT_LT(layout->laidOutCount(), 120);
    EXPECT_GT(view->height(), 40 * area.height());

    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    // A second round takes care of whatever the first one leaves posted.
    QCoreApplication::processEvents();
    // The scroll value is the top of the visible part in the view's coordinates, so 100 pixels
    // further down is inside it.
    const int middle = layout->blockAt(area.verticalScrollBar()->value() + 100);
    EXPECT_NE(layout->box(middle), nullptr);
    EXPECT_EQ(layout->box(0), nullptr) << "the start was let go";
    EXPECT_LT(layout->laidOutCount(), 600);
}
