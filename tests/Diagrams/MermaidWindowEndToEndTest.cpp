#include "Core/ScrollActivityTracker.h"
#include "DesignSystem/DSButton.h"
#include "Diagrams/MermaidBlockView.h"
#include "Diagrams/MermaidDiagrams.h"
#include "Diagrams/MermaidRenderCache.h"
#include "Diagrams/MermaidSnapshotStore.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/DayFeed/MemoRowView.h"
#include "Editor/Focus/FocusEditorPane.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/Focus/FocusMemoEditorModel.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "MermaidTestPages.h"
#include "MermaidTestWait.h"
#include "Window/ContentView.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/ManualAnimationClock.h"
#include "support/ScriptedSaveFileChooser.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QString>
#include <QStyleHints>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;

// A node filled with a colour nothing else in a card has, so its pixels tell the drawn
// diagram from its source shown as code.
const QColor mermaidWindowNodeFill(0x8e, 0x24, 0xaa);
const auto mermaidWindowFlowchart = QStringLiteral("flowchart TD\n  起床[早上起床] --> 跑步[公园五公里]\n"
                                                   "  style 跑步 fill:#8e24aa,color:#ffffff\n");

int mermaidWindowFillPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - mermaidWindowNodeFill.red()) <= 10
                && std::abs(pixel.green() - mermaidWindowNodeFill.green()) <= 10
                && std::abs(pixel.blue() - mermaidWindowNodeFill.blue()) <= 10)
                ++count;
        }
    return count;
}

// Diagrams in the real window on a data root of the test's own, with the diagram seams
// filled as the application's main fills them.
class MermaidWindowEndToEndTest : public WindowEndToEndTest {
protected:
    MermaidWindowEndToEndTest() { MermaidDiagrams::install(); }
    ~MermaidWindowEndToEndTest() override { MermaidRenderCache::shared().clear(); }

    DayFeedView *dayFeed() { return window().content()->findChild<DayFeedView *>(); }

    // Shows the window over one memo holding the flowchart and waits until its card draws the
    // diagram at the height its page reported, in a card that has made room for it.
    void showDrawnFlowchart()
    {
        StorageTestKit::put(root, today,
                            StorageTestKit::memo(1,
                                                 QStringLiteral("今天的计划：\n```mermaid\n") + mermaidWindowFlowchart
                                                     + QStringLiteral("```")));
        ASSERT_NO_FATAL_FAILURE(showWindow());
        waitUntil([&] { return (flowchartCard = onlyCard()) != nullptr; }, "the memo's card");
        ASSERT_NE(flowchartCard, nullptr);
        flowchartBlock = flowchartCard->findChild<MermaidBlockView *>();
        ASSERT_NE(flowchartBlock, nullptr);
        ASSERT_TRUE(mermaidTestWaitFor(
            [&] { return flowchartBlock->renderedHeight() != 260 && flowchartBlock->showsPictureForItsWidth(); },
            mermaidTestRenderLimit));
        ASSERT_TRUE(mermaidTestWaitFor([&] { return flowchartCard->rect().contains(blockInCard()); }, 10000));
        ASSERT_TRUE(mermaidTestWaitFor(
            [&] { return mermaidWindowFillPixels(flowchartCard->grab(blockInCard()).toImage()) > 300; }, 30000));
    }
    QRect blockInCard() const
    {
        return QRect(flowchartBlock->mapTo(flowchartCard, QPoint(0, 0)), flowchartBlock->size());
    }

    // The card and diagram showDrawnFlowchart() shows.
    MemoCardView *flowchartCard = nullptr;
    MermaidBlockView *flowchartBlock = nullptr;
};

TEST_F(MermaidWindowEndToEndTest, CardShowsTheDiagramAtThePagesHeightAndItsPngExportDrawsIt)
{
    // The card's diagram leaves its 260-point placeholder for the height the page reports, the
    // feed gives the card room for it, and the window draws it there.
    ASSERT_NO_FATAL_FAILURE(showDrawnFlowchart());
    EXPECT_EQ(flowchartBlock->height(), int(std::ceil(flowchartBlock->renderedHeight())));

    // "导出图片 — 卡片原样" from the card's menu writes a picture with the diagram drawn.
    ScopedSaveFileChooser chooser;
    chooser.answer = root.filePath(QStringLiteral("memo.png"));
    ASSERT_TRUE(chooseFromMoreMenu(flowchartCard, QStringLiteral("导出图片 — 卡片原样")));
    ASSERT_TRUE(mermaidTestWaitFor([&] { return root.exists(QStringLiteral("memo.png")); }, mermaidTestRenderLimit));

    // The picture was drawn from the diagram's prepared snapshot.
    EXPECT_FALSE(MermaidSnapshotStore::shared().snapshot(mermaidWindowFlowchart.chopped(1)).isNull());
    const QImage exported = QImage::fromData(root.read(QStringLiteral("memo.png")), "PNG");
    ASSERT_FALSE(exported.isNull());
    EXPECT_GT(mermaidWindowFillPixels(exported), 1000);
}

// Where two pictures of the window differ and what the window shows there, for a failure's
// message: a difference that stays is otherwise hard to tell from a window still settling.
std::string mermaidWindowDifference(QWidget &window, const QImage &before, const QImage &after)
{
    if (before.size() != after.size())
        return "the window's size changed";
    QRect differing;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                differing |= QRect(x, y, 1, 1);
    const qreal scale = after.devicePixelRatio();
    const QRect area(QPoint(int(differing.left() / scale), int(differing.top() / scale)),
                     QPoint(int(differing.right() / scale), int(differing.bottom() / scale)));
    const QWidget *there = window.childAt(area.center());
    const QWidget *focus = QApplication::focusWidget();
    return QStringLiteral("differing in (%1,%2 %3x%4) over %5; focus on %6")
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height())
        .arg(QString::fromLatin1(there ? there->metaObject()->className() : "nothing"))
        .arg(QString::fromLatin1(focus ? focus->metaObject()->className() : "nothing"))
        .toStdString();
}

// With a diagram drawn in the feed, the window shows as it did before the focus editor opened
// once it closes, however it closes. None of its widgets becomes a native window of its own:
// on a real display a window that composes a diagram's page never repainted those, and the
// editor's header stayed painted over its menu bar and toolbar (this platform composes them
// into the window's picture all the same, so only their being native shows it here).
TEST_F(MermaidWindowEndToEndTest, TheWindowShowsAsBeforeOnceTheFocusEditorCloses)
{
    // Two pictures of the same window alike: the composer's caret drawn steadily.
    const struct SteadyCaret {
        int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
        SteadyCaret() { QGuiApplication::styleHints()->setCursorFlashTime(0); }
        ~SteadyCaret() { QGuiApplication::styleHints()->setCursorFlashTime(flashTime); }
    } steadyCaret;
    ASSERT_NO_FATAL_FAILURE(showDrawnFlowchart());
    // From here on the window's motions wait for the test's clock: a picture is taken once
    // those under way have ended, and the window is settled when two pictures are alike.
    ManualAnimationClock clock;
    const auto shown = [&] {
        QCoreApplication::processEvents();
        clock.advance(2s);
        QCoreApplication::processEvents();
        return window().screen()->grabWindow(window().winId()).toImage();
    };
    const auto settled = [&] {
        QImage last;
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::exchange(last, shown()) == last; }, 10000));
        return last;
    };

    const struct {
        const char *how;
        std::function<void(FocusMemoEditorDialog &)> close;
    } closings[] = {
        {"Escape", [](FocusMemoEditorDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"取消", [](FocusMemoEditorDialog &dialog) { dialog.toolbar()->cancelButton()->click(); }},
        {"保存", [](FocusMemoEditorDialog &dialog) { dialog.toolbar()->saveButton()->click(); }},
    };
    // The pointer goes onto the card once the window and its feed are still: a pointer set on a
    // card that is still moving is left behind, and the card rightly drops its hover when the
    // feed stops.
    const auto hoverStillCard = [&] {
        settled();
        waitUntil([&] { return !dayFeed()->controller().scrollActivity().isScrolling(); }, "the feed stops");
        hoverCard(flowchartCard);
    };
    for (const auto &closing : closings) {
        SCOPED_TRACE(closing.how);
        hoverStillCard();
        const QImage before = settled();

        ASSERT_TRUE(chooseFromMoreMenu(flowchartCard, QStringLiteral("编辑")));
        FocusMemoEditorDialog *dialog = nullptr;
        waitUntil([&] { return (dialog = window().findChild<FocusMemoEditorDialog *>()) && dialog->isVisible(); },
                  "the focus editor");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QPointer<FocusMemoEditorDialog> editor(dialog);
        closing.close(*dialog);
        waitUntil([&] { return !editor || !editor->isVisible(); }, "the focus editor closes");

        for (const QWidget *widget : window().findChildren<QWidget *>()) {
            if (!widget->isWindow()) {
                EXPECT_EQ(widget->internalWinId(), WId(0)) << widget->metaObject()->className() << " is native";
            }
        }
        // Back in the window, as the window manager puts the user.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        hoverStillCard();
        QImage after;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (after = shown()) == before; }, 10000))
            << mermaidWindowDifference(window(), before, after);
    }
}

// How many pixels of `area` differ from the colour at its top-left corner.
int mermaidWindowInkPixels(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return 0;
    const QColor background = image.pixelColor(inside.topLeft());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixelColor(x, y) != background)
                ++count;
    return count;
}

// The focus editor's preview draws the diagram's placeholder with the text under it, then the
// whole diagram, and never a piece of it: the block shows nothing but the finished picture of
// what the page shows inside its content.
TEST_F(MermaidWindowEndToEndTest, FocusPreviewShowsThePlaceholderThenTheWholeDiagramWithTheTextUnderIt)
{
    // Long enough for the card to fold it: only the editor renders the diagram, from its source.
    StorageTestKit::put(root, today,
                        StorageTestKit::memo(1, QStringLiteral("今天的计划：\n\n```mermaid\n") + mermaidWindowFlowchart
                                                    + QStringLiteral("  跑步 --> 早饭[吃早饭]\n```\n\n"
                                                                     "图下面的这一段文字说明了计划的细节。")));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = onlyCard()) != nullptr; }, "the memo's card");
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->findChild<MermaidBlockView *>(), nullptr) << "the card is folded";

    QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
    FocusMemoEditorDialog *dialog = nullptr;
    waitUntil([&] { return (dialog = window().findChild<FocusMemoEditorDialog *>()) && dialog->isVisible(); },
              "the focus editor");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    MarkdownTextView *preview = dialog->pane()->previewView();
    ASSERT_TRUE(dialog->model().isPreviewMode());
    auto *block = preview->findChild<MermaidBlockView *>();
    ASSERT_NE(block, nullptr);
    const auto textUnder = [&] {
        const QList<MarkdownBlockBox> &boxes = preview->bodyLayout().boxes();
        return boxes.size() == 3 ? boxes.at(2).frame.toAlignedRect() : QRect();
    };
    EXPECT_GT(mermaidWindowInkPixels(preview->grab().toImage(), textUnder()), 100) << "the text under the placeholder";

    if (!block->hasPicture()) {
        EXPECT_EQ(mermaidWindowFillPixels(preview->grab().toImage().copy(block->geometry())), 0) << "no piece of it yet";
    }
    ASSERT_TRUE(mermaidTestWaitFor([&] { return block->renderedHeight() != 260; }, mermaidTestRenderLimit));
    EXPECT_TRUE(block->hasPicture());

    // The whole diagram, with the text under it.
    ASSERT_TRUE(mermaidTestWaitFor(
        [&] {
            const QImage shot = preview->grab().toImage();
            return mermaidWindowFillPixels(shot.copy(block->geometry())) > 300
                && mermaidWindowInkPixels(shot, textUnder()) > 100;
        },
        30000));
}

// Where the live diagram views of the window are wrong: each must sit in a card the feed
// has placed, and every placed card must hold one per diagram of its memo. Empty when right.
QString mermaidWindowViewFault(MainWindow &window, DayFeedView &feed, const std::function<int(int)> &diagramsOf,
                               QSet<int> &seqsWithViews)
{
    VirtualRowArea *area = feed.feed()->area();
    seqsWithViews.clear();
    int expected = 0;
    for (int row = 0; row < feed.controller().rowCount(); ++row)
        if (feed.feed()->memoRow(row))
            expected += diagramsOf(feed.controller().entry(row).memo->seqNumber);
    const QList<MermaidBlockView *> views = window.findChildren<MermaidBlockView *>();
    for (MermaidBlockView *view : views) {
        QWidget *rowView = view->parentWidget();
        while (rowView && !qobject_cast<MemoRowView *>(rowView))
            rowView = rowView->parentWidget();
        int placedRow = -1;
        for (int row = 0; row < feed.controller().rowCount(); ++row)
            if (rowView && feed.feed()->memoRow(row) == rowView)
                placedRow = row;
        if (placedRow < 0)
            return QStringLiteral("a card the feed keeps aside holds a diagram view");
        if (!area->builtRows().contains(feed.feed()->areaRow(placedRow)))
            return QStringLiteral("a diagram view sits in a row not near the viewport");
        seqsWithViews.insert(feed.controller().entry(placedRow).memo->seqNumber);
    }
    if (views.size() != expected)
        return QStringLiteral("%1 diagram views for %2 diagrams in placed cards").arg(views.size()).arg(expected);
    return QString();
}

TEST_F(MermaidWindowEndToEndTest, FeedMakesDiagramViewsOnlyNearTheViewportAndReleasesThemWithTheirCards)
{
    MermaidTestPages pages;
    // The feed shows the newest memo first. Short diagrams there (their stand-in page reports
    // 123 points), one in the middle, and two tall cards of two diagrams each at the end:
    // there the feed places fewer cards than at the top, so cards that showed diagrams are
    // kept aside unused.
    const auto diagramsOf = [](int seq) { return seq >= 33 || seq == 20 ? 1 : seq <= 2 ? 2 : 0; };
    for (int seq = 1; seq <= 40; ++seq) {
        QString body = QStringLiteral("第 %1 条记录").arg(seq);
        if (diagramsOf(seq) == 1)
            body = QStringLiteral("第 %1 条\n```mermaid\npost:graph TD; 甲%1-->乙\n```").arg(seq);
        if (diagramsOf(seq) == 2)
            body = QStringLiteral("```mermaid\ngraph TD; 丙%1\n```\n```mermaid\ngraph TD; 丁%1\n```").arg(seq);
        StorageTestKit::put(root, today, StorageTestKit::memo(seq, body));
    }
    ASSERT_NO_FATAL_FAILURE(showWindow());
    DayFeedView *feed = dayFeed();
    ASSERT_NE(feed, nullptr);
    waitUntil([&] { return feed->controller().rowCount() == 40; }, "the day's 40 memos");
    ASSERT_EQ(feed->controller().rowCount(), 40);
    ASSERT_EQ(feed->controller().entry(0).memo->seqNumber, 40);
    VirtualRowArea *area = feed->feed()->area();
    area->setAnimated(false);
    const auto scrollTo = [&](int seq, VirtualRowArea::Alignment alignment) {
        area->scrollToRow(feed->feed()->areaRow(40 - seq), alignment);
    };
    QSet<int> seqsWithViews;
    QString fault;
    const auto settled = [&](const char *where) {
        (void)QTest::qWaitFor(
            [&] { return (fault = mermaidWindowViewFault(window(), *feed, diagramsOf, seqsWithViews)).isEmpty(); },
            mermaidTestRenderLimit);
        EXPECT_EQ(fault.toStdString(), "") << where;
    };
    const QSet<int> top{33, 34, 35, 36, 37, 38, 39, 40};

    // The cards at the top shrink to their diagrams' reported height, so the feed places more.
    ASSERT_TRUE(mermaidTestWaitFor(
        [&] {
            const QList<MermaidBlockView *> views = window().findChildren<MermaidBlockView *>();
            return !views.isEmpty() && std::all_of(views.cbegin(), views.cend(), [](MermaidBlockView *view) {
                return view->renderedHeight() == 123;
            });
        },
        mermaidTestRenderLimit));
    settled("at the top");
    EXPECT_FALSE(seqsWithViews.isEmpty());
    EXPECT_TRUE(top.contains(seqsWithViews)) << "views only for the cards near the viewport";

    scrollTo(1, VirtualRowArea::Alignment::bottom);
    settled("at the bottom");
    EXPECT_FALSE(seqsWithViews.isEmpty());
    EXPECT_TRUE((QSet<int>{1, 2}).contains(seqsWithViews));

    scrollTo(20, VirtualRowArea::Alignment::center);
    settled("in the middle");
    EXPECT_EQ(seqsWithViews, QSet<int>{20});

    // Back at the top, the cards show their diagrams again.
    scrollTo(40, VirtualRowArea::Alignment::top);
    settled("back at the top");
    EXPECT_FALSE(seqsWithViews.isEmpty());
    EXPECT_TRUE(top.contains(seqsWithViews));
}

} // namespace
