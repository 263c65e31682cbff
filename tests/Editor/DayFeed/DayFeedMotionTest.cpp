/*
 * Drives a shown day feed on an animation clock moved by hand and checks where its moving pieces
 * stand partway, and that nothing is left running afterwards. A test puts its memos first and then
 * calls shownFeed, which loads them and lets the opening motions run out, so that what moves later
 * comes from the test's own change. The pictures in motion are overlay widgets, found as children
 * of the feed or through the row area. Most checks stop at 125 ms, half of the 250 ms fade. A
 * finished overlay goes away with a deferred delete, so dropFinished has to run before a test can
 * expect it gone.
 */
#include "DayFeedFixture.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/DayFeed/BatchToolbar.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/EmptyFeedSymbol.h"
#include "Editor/DayFeed/EmptyFeedView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/DayFeed/MemoRowView.h"
#include "Editor/ViewModel/TimelinePaging.h"
#include "support/ManualAnimationClock.h"
#include "support/PrivateUserDefaults.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
public:
    // findChildren searches the whole subtree, but just as it is now: a child added later is not
    // counted. Qt drops the filter when this object is destroyed, so it can be a local that ends
    // before the widget.
    explicit LayoutRequests(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    int count = 0;

protected:
    // Adds 1 for a layout request and 0 for other events. Returning false lets the event go on to
    // its widget, so counting does not change the layout being watched.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

// The day feed shown with its motion on, on a clock the test moves.
class DayFeedMotionTest : public DayFeedTest {
protected:
    DayFeedMotionTest()
    {
        usePrivateUserDefaults();
        DS::Theme::store(DS::Theme::morning);
    }

    // Builds a new feed and returns a reference into `view`, which ends when `view` is reset or
    // replaced. Memos belong in the store before the call, since settleFeed reads the first
    // timeline here.
    DayFeedView &shownFeed()
    {
        DayFeedView::Setup feedSetup;
        feedSetup.controller = setup();
        view = std::make_unique<DayFeedView>(std::move(feedSetup));
        view->resize(720, 900);
        view->show();
        settleFeed();
        // Motions begun by the first showing end within this second. Without it, their overlays
        // would turn up among those a test looks for.
        clock.advance(1s);
        return *view;
    }

    // Searches the whole subtree, so overlays inside the row area are listed too, and so is a
    // finished one still waiting for its deferred delete. Callers therefore check the parent, or
    // call dropFinished first.
    static QList<DSTransitionOverlay *> transitionsIn(QWidget *widget)
    {
        return widget->findChildren<DSTransitionOverlay *>();
    }

    // Lets deleted overlays go.
    static void dropFinished() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared before `view`, so it is destroyed after it and the feed's animations do not outlive
    // their clock.
    ManualAnimationClock clock;
    std::unique_ptr<DayFeedView> view;
};

// One breath takes 4.4 s: 0.40 after 1.1 s, full opacity after 2.2 s, and the resting opacity
// again 2.2 s later.
TEST_F(DayFeedMotionTest, EmptyPencilBreathesWithoutLayingOutAndRestsWhileHidden)
{
    DayFeedView &feed = shownFeed();
    EmptyFeedSymbol *icon = feed.emptyState()->icon();
    ASSERT_TRUE(icon->isVisible());
    // Fresh on screen it starts from the resting opacity.
    feed.emptyState()->bind(QStringLiteral("咖啡"));
    // shownFeed has already moved the clock by a second, so the breath was partway. Going to the
    // search form and back starts it afresh, which gives the times below a known zero.
    feed.emptyState()->bind(std::nullopt);
    EXPECT_DOUBLE_EQ(icon->opacity(), EmptyFeedSymbol::restingOpacity);

    // Installed after the two binds, so that it counts what arrives during the breath.
    LayoutRequests layouts(feed.emptyState());
    clock.advanceInFrames(1100ms);
    EXPECT_NEAR(icon->opacity(), 0.40, 1e-9) << "halfway to full after 1.1 s";
    clock.advanceInFrames(1100ms);
    EXPECT_NEAR(icon->opacity(), EmptyFeedSymbol::fullOpacity, 1e-9);
    clock.advanceInFrames(2200ms);
    EXPECT_NEAR(icon->opacity(), EmptyFeedSymbol::restingOpacity, 1e-9) << "and back";
    EXPECT_EQ(layouts.count, 0) << "a breath repaints the symbol only";

    // The search form stands still at full opacity.
    feed.emptyState()->bind(QStringLiteral("咖啡"));
    EXPECT_DOUBLE_EQ(icon->opacity(), 1.0);
    EXPECT_FALSE(clock.isAnimating());

    feed.emptyState()->bind(std::nullopt);
    EXPECT_TRUE(clock.isAnimating());
    // Hiding has to stop the breath itself: an animation left running would keep waking the
    // program for a symbol nobody sees.
    view->hide();
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(view.get()), 0);
}

TEST_F(DayFeedMotionTest, AnIdleFeedRunsNoTimer)
{
    put(today, 1, QStringLiteral("一条笔记"));
    put(today, 2, QStringLiteral("又一条"));
    DayFeedView &feed = shownFeed();
    ASSERT_FALSE(feed.emptyState()->isVisible());
    // A focused editor's caret blinks on the platform's own timer; nothing else may run.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // Rows measured after they first showed moved a little: the feed looks once more at the
    // pointer when they rest, and then nothing is left to run.
    clock.advance(10s);
    // Animations run on `clock` and the controller's delayed jobs on `timers`. Each moves
    // separately, so both are run out before the checks.
    timers.advance(10s);
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(view.get()), 0);
    EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(DayFeedMotionTest, FocusWritingAndBrowseModeFadeTheWholeColumn)
{
    put(today, 1, QStringLiteral("一条笔记"));
    DayFeedView &feed = shownFeed();
    // Each lambda has a type of its own; wrapping them in std::function gives the list one element
    // type. The order matters too: each mode is switched on and then off, so all four steps are
    // real changes.
    const auto cases = {
        std::function<void()>([&] { feed.controller().setFocusWritingMode(true); }),
        std::function<void()>([&] { feed.controller().setFocusWritingMode(false); }),
        std::function<void()>([&] { feed.controller().toggleBrowseMode(); }),
        std::function<void()>([&] { feed.controller().toggleBrowseMode(); }),
    };
    int step = 0;
    for (const auto &change : cases) {
        ++step;
        change();
        QList<DSTransitionOverlay *> fades = transitionsIn(&feed);
        // Exactly one fade is expected, so the overlay of the step before must be gone by now. The
        // dropFinished at the end of each round sees to that.
        ASSERT_EQ(fades.size(), 1) << "step " << step;
        QPointer<DSTransitionOverlay> fade = fades.first();
        EXPECT_EQ(fade->parentWidget(), &feed);
        clock.advance(125ms);
        // The old picture lies on top and fades out, so its opacity is one minus the curve's
        // value: where the curve gives 0.7, the picture is at 0.3.
        EXPECT_NEAR(fade->pieceOpacity(0), 1.0 - DS::Anims::contentFade().curve.valueForProgress(0.5), 1e-9);
        clock.advance(125ms);
        dropFinished();
        EXPECT_TRUE(fade.isNull()) << "step " << step;
        EXPECT_FALSE(clock.isAnimating());
    }
    // A change that leaves both modes as they are fades nothing.
    feed.controller().setFocusWritingMode(false);
    EXPECT_TRUE(transitionsIn(&feed).isEmpty());
}

TEST_F(DayFeedMotionTest, BatchToolbarRisesFromTheBottomEdgeAndAnswersAtItsPlace)
{
    put(today, 1, QStringLiteral("一条笔记"));
    put(today, 2, QStringLiteral("又一条"));
    DayFeedView &feed = shownFeed();
    feed.controller().toggleBrowseMode();
    // Ends the fade that browse mode started, so that it is not taken for the toolbar's motion
    // below.
    clock.advance(1s);
    dropFinished();

    feed.controller().toggleBatchSelecting();
    BatchToolbar *toolbar = feed.batchToolbar();
    ASSERT_TRUE(toolbar->isVisible());
    const QRect place = toolbar->geometry();
    // QRect::bottom() is top plus height minus one, so a bar flush with the edge of a 900 high
    // feed has its bottom at 899.
    EXPECT_EQ(place.bottom(), feed.height() - 1);
    DSTransitionOverlay *rise = nullptr;
    for (DSTransitionOverlay *overlay : transitionsIn(&feed))
        if (overlay->parentWidget() == &feed && overlay->pieceCount() == 1)
            rise = overlay;
    ASSERT_NE(rise, nullptr);
    // The picture starts one full height below its place, just out of sight. A bar 50 high with
    // its top at 850 would start at 900 and rise to 850.
    EXPECT_EQ(rise->piecePosition(0), QPointF(place.topLeft() + QPoint(0, place.height())));
    EXPECT_EQ(rise->pieceOpacity(0), 0.0);
    clock.advance(125ms);
    const qreal half = DS::Anims::contentFade().curve.valueForProgress(0.5);
    EXPECT_NEAR(rise->piecePosition(0).y(), place.top() + place.height() * (1 - half), 1e-9);
    EXPECT_NEAR(rise->pieceOpacity(0), half, 1e-9);

    // The live bar already sits at its place and takes the click there.
    DSButton *cancel = toolbar->cancelButton();
    const QPoint onCancel = cancel->mapTo(&feed, cancel->rect().center());
    // The click goes to the window at that point rather than straight to the button, so Qt decides
    // which widget gets it. An overlay that took the mouse would make this fail.
    QTest::mouseClick(feed.windowHandle(), Qt::LeftButton, {}, onCancel);
    EXPECT_FALSE(feed.controller().batch().isSelecting());

    // Leaving: the picture sinks out of the bottom edge and fades.
    DSTransitionOverlay *sink = nullptr;
    // Full opacity tells the new leaving picture from the rising one, which was stopped at its
    // halfway opacity.
    for (DSTransitionOverlay *overlay : transitionsIn(&feed))
        if (overlay->parentWidget() == &feed && overlay->pieceCount() == 1 && overlay->pieceOpacity(0) == 1.0)
            sink = overlay;
    ASSERT_NE(sink, nullptr);
    EXPECT_TRUE(toolbar->isHidden());
    clock.advance(125ms);
    EXPECT_NEAR(sink->piecePosition(0).y(), place.top() + place.height() * half, 1e-9);
    // The fade has 125 ms left; 200 ms goes safely past its end.
    clock.advance(200ms);
    dropFinished();
    EXPECT_TRUE(transitionsIn(&feed).isEmpty());
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(DayFeedMotionTest, TheFirstTimelineReplacesTheLoadingRowAtOnce)
{
    putMany(TimelinePaging::pageSize + 1); // more than a page: the list ends with its "more" row
    DayFeedView::Setup feedSetup;
    feedSetup.controller = setup();
    view = std::make_unique<DayFeedView>(std::move(feedSetup));
    view->resize(720, 900);
    view->show();
    // Runs just the jobs due now. settleFeed would also let the model finish loading, and the
    // loading row would be gone before it could be checked.
    timers.advance(0ms);
    VirtualRowArea *area = view->feed()->area();
    ASSERT_TRUE(model->isLoadingTimeline());
    ASSERT_EQ(area->builtRows().size(), 1) << "only the loading row";

    settleFeed();
    ASSERT_EQ(view->controller().rowCount(), TimelinePaging::pageSize);
    EXPECT_EQ(area->enteringRows(), nullptr) << "a whole new list shows at once, not row by row";
    EXPECT_EQ(area->leavingRows(), nullptr);
}

TEST_F(DayFeedMotionTest, APageMoreShowsItsRowsAsTheyScrollIn)
{
    // Three pages, so that after the second one the list still has a page to come and ends with
    // its "more" row again.
    putMany(TimelinePaging::pageSize * 3);
    DayFeedView &feed = shownFeed();
    VirtualRowArea *area = feed.feed()->area();
    ASSERT_EQ(feed.controller().rowCount(), TimelinePaging::pageSize);
    // The "more" row coming into view asks for the next page.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settleFeed();
    ASSERT_EQ(feed.controller().rowCount(), 2 * TimelinePaging::pageSize);
    EXPECT_EQ(area->enteringRows(), nullptr) << "the list goes on; no memo arrived";
    EXPECT_EQ(area->leavingRows(), nullptr);
}

TEST_F(DayFeedMotionTest, NewRowsMoveInFromTheTopAndGoneRowsFadeOut)
{
    put(today, 1, QStringLiteral("第一条"));
    put(today, 2, QStringLiteral("第二条"));
    DayFeedView &feed = shownFeed();
    VirtualRowArea *area = feed.feed()->area();
    ASSERT_EQ(feed.controller().rowCount(), 2);

    DayViewModel::CompleteMemo third;
    third.body = QStringLiteral("第三条");
    third.date = today;
    model->createCompleteMemo(third);
    settleFeed();
    ASSERT_EQ(feed.controller().rowCount(), 3);
    QPointer<DSTransitionOverlay> entering = area->enteringRows();
    ASSERT_TRUE(entering);
    ASSERT_EQ(entering->pieceCount(), 1);
    // The newest memo comes first, so row 0 is the one just created.
    QWidget *row = feed.feed()->memoRow(0);
    const QPointF place = QPointF(row->mapTo(area->viewport(), QPoint(0, 0)));
    // The picture starts one row height above its place: a row 80 high that belongs at y 100
    // starts at 20. It then covers those 80 by the curve's value.
    EXPECT_EQ(entering->piecePosition(0), place - QPointF(0, row->height()));
    clock.advance(125ms);
    const qreal half = DS::Anims::contentFade().curve.valueForProgress(0.5);
    EXPECT_NEAR(entering->pieceOpacity(0), half, 1e-9);
    EXPECT_NEAR(entering->piecePosition(0).y(), place.y() - row->height() * (1 - half), 1e-6);
    EXPECT_EQ(row->mapTo(area->viewport(), QPoint(0, 0)), place.toPoint()) << "the live row never moves";
    clock.advance(125ms);
    dropFinished();
    EXPECT_TRUE(entering.isNull());

    model->deleteMemo(feed.controller().entry(0).memo, today);
    settleFeed();
    ASSERT_EQ(feed.controller().rowCount(), 2);
    QPointer<DSTransitionOverlay> leaving = area->leavingRows();
    ASSERT_TRUE(leaving);
    EXPECT_EQ(leaving->pieceCount(), 1);
    clock.advance(125ms);
    EXPECT_NEAR(leaving->pieceOpacity(0), 1 - half, 1e-9);
    clock.advance(125ms);
    dropFinished();
    EXPECT_TRUE(leaving.isNull());
    EXPECT_FALSE(clock.isAnimating());

    // Another day is a new list: it shows at once.
    model->loadDay(today.addDays(-3));
    settleFeed();
    EXPECT_EQ(area->enteringRows(), nullptr);
    EXPECT_EQ(area->leavingRows(), nullptr);
}

TEST_F(DayFeedMotionTest, AnotherTimelineShowsAtOnceThoughItSharesRows)
{
    // Memos 1 and 3 carry the tag and are in both timelines; memo 2 is not. Comparing rows alone
    // would make memo 2 look deleted and fade it out.
    for (int seq = 1; seq <= 3; ++seq) {
        Memo memo = StorageTestKit::memo(seq, QStringLiteral("第%1条").arg(seq));
        if (seq != 2)
            memo.tags = {QStringLiteral("咖啡")};
        put(today, memo);
    }
    DayFeedView &feed = shownFeed();
    VirtualRowArea *area = feed.feed()->area();
    ASSERT_EQ(feed.controller().rowCount(), 3);

    model->loadMemosWithTag(QStringLiteral("咖啡"));
    settleFeed();
    ASSERT_EQ(feed.controller().rowCount(), 2);
    EXPECT_EQ(area->leavingRows(), nullptr) << "the memo without the tag is not leaving; the list is another";
    EXPECT_EQ(area->enteringRows(), nullptr);
}

TEST_F(DayFeedMotionTest, SearchResultsArrivingUnderTheSummaryShowAtOnce)
{
    putMany(3);
    DayFeedView &feed = shownFeed();
    VirtualRowArea *area = feed.feed()->area();
    QList<SearchIndex::SearchResult> hits;
    for (int row = 0; row < 3; ++row) {
        // The hits are the memos already on screen, so the search shares its rows with the list
        // before it and still has to show at once.
        const MemoEntry &entry = feed.controller().entry(row);
        SearchIndex::SearchResult hit;
        hit.date = entry.date;
        hit.seqNumber = entry.memo->seqNumber;
        hits.append(hit);
    }

    model->loadSearchResults(hits, QStringLiteral("memo"));
    timers.advance(0ms); // the summary and the loading row, while the memos are read
    ASSERT_TRUE(model->isLoadingTimeline());
    settleFeed();
    ASSERT_EQ(feed.controller().rowCount(), 3);
    EXPECT_EQ(area->enteringRows(), nullptr) << "the results are the search's first rows";
    EXPECT_EQ(area->leavingRows(), nullptr);
}

} // namespace
