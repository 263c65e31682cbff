/*
 * Tests the feed's widgets as a user meets them: headers, empty states, paging, scrolling, batch
 * selection, keyboard focus and both themes. Tests put memos in the store, build the feed with
 * shownFeed and then act through clicks, the model or the controller. What the model loads reaches
 * the widgets when settleFeed runs, so it stands between a change of timeline and its checks. Row
 * animation is off unless a test turns it on, so scroll positions can be read straight after a
 * jump. Delayed work such as the end of scrolling waits on the manual scheduler until a test
 * advances it.
 */
#include "Editor/DayFeed/DayFeedView.h"
#include "Core/Ui/VirtualRowArea.h"
#include "DayFeedFixture.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/DayFeed/BatchToolbar.h"
#include "Editor/DayFeed/DayHeaderView.h"
#include "Editor/DayFeed/EmptyFeedView.h"
#include "Editor/DayFeed/FeedFooterView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/DayFeed/MemoRowView.h"
#include "Editor/DayFeed/SearchSummaryBar.h"
#include "support/ManualAnimationClock.h"
#include "support/PrivateUserDefaults.h"
#include "support/SelfTurningButtons.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class DayFeedViewTest : public DayFeedTest {
protected:
    DayFeedViewTest()
    {
        usePrivateUserDefaults();
        DS::Theme::store(DS::Theme::morning);
    }
    // The theme is stored outside the fixture, and one test changes it; putting it back keeps
    // later tests in the same process from starting in another theme.
    ~DayFeedViewTest() override { DS::Theme::store(DS::Theme::morning); }

    // Shows the feed at once, before its first timeline has loaded.
    void showWhileTheFirstTimelineLoads()
    {
        DayFeedView::Setup feedSetup;
        feedSetup.controller = setup();
        view = std::make_unique<DayFeedView>(std::move(feedSetup));
        view->resize(720, 900);
        // Set before the first show, so that no row or scroll of the opening is animated.
        view->feed()->area()->setAnimated(false);
        view->show();
        // Runs what is due now but leaves the model's own jobs waiting, which holds the feed in
        // its loading state until the test calls settleFeed.
        timers.advance(0ms);
    }

    // A missing model makes this fill in the whole controller part, replacing whatever else the
    // caller set there. A test that wants its own controller field, such as htmlWriter, has to
    // start from setup() and then change that field. `confirm` is replaced in either case.
    DayFeedView &shownFeed(DayFeedView::Setup feedSetup = {})
    {
        if (!feedSetup.controller.model)
            feedSetup.controller = setup();
        // Answers at once, inside the click that asked, and keeps the question for the test to
        // compare. The lambda holds `this`, which is fine because the view is a member of the
        // fixture and ends before it.
        feedSetup.confirm = [this](QWidget *, const QString &question, std::function<void()> onConfirm) {
            questions.append(question);
            if (answerDelete)
                onConfirm();
        };
        // The new feed is built before the old one is destroyed. A test that must not have both at
        // once resets `view` first.
        view = std::make_unique<DayFeedView>(std::move(feedSetup));
        view->resize(720, 900);
        view->feed()->area()->setAnimated(false);
        view->show();
        settleFeed();
        return *view;
    }

    // Returns null for a row that has no widget at the moment, for example one scrolled far out of
    // view. Tests check the result before using it.
    MemoRowView *memoRow(int row) const { return view->feed()->memoRow(row); }

    // A failed ASSERT returns from this function and not from the calling test, which then goes on
    // without the click having happened.
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Goes to the end as it is now. If that brings in another page the range grows, so afterwards
    // the bar may stand short of the new maximum; call it again for the next page.
    void scrollToEnd()
    {
        QScrollBar *bar = view->feed()->area()->verticalScrollBar();
        bar->setValue(bar->maximum());
        settleFeed();
    }

    // Being a member of the derived fixture, it is destroyed before the base's model and
    // scheduler, which the feed uses through plain pointers and callbacks.
    std::unique_ptr<DayFeedView> view;
    QStringList questions;
    bool answerDelete = true;
};

TEST_F(DayFeedViewTest, HeadsEveryDayAndPutsTheControlsInTheFirstHeaderOnly)
{
    put(today, 1, QStringLiteral("a"), QStringLiteral("08:00"));
    put(today, 2, QStringLiteral("b"), QStringLiteral("09:00"));
    put(today.addDays(-1), 1, QStringLiteral("c"));
    // The title expected for this day names a Wednesday, so it depends on the year of the
    // fixture's `today`. The day must also lie before yesterday, or the headers would merge or
    // change their titles.
    put(QDate(today.year(), 1, 1), 1, QStringLiteral("d"));
    DayFeedView &feed = shownFeed();
    ASSERT_EQ(feed.controller().rowCount(), 4);

    const struct {
        bool shown;
        const char *title;
        bool dot;
    } headers[] = {{true, "今天", true}, {false, "", false}, {true, "昨天", false}, {true, "1月1日 星期三", false}};
    for (int row = 0; row < 4; ++row) {
        DayHeaderView *header = memoRow(row)->header();
        EXPECT_EQ(header->isVisible(), headers[row].shown) << row;
        if (headers[row].shown) {
            EXPECT_EQ(header->title(), QString::fromUtf8(headers[row].title));
            EXPECT_EQ(header->showsDot(), headers[row].dot) << row;
            // The accent colour goes with the dot: today's header has both, the others have
            // neither.
            EXPECT_EQ(header->titleColor(), headers[row].dot ? DS::Colors::accent() : DS::Colors::secondaryText())
                << row;
        }
    }
    DayHeaderView *first = memoRow(0)->header();
    EXPECT_TRUE(first->browseButton()->isVisible());
    EXPECT_EQ(first->browseButton()->text(), QStringLiteral("浏览"));
    EXPECT_FALSE(first->batchButton()->isVisible());
    EXPECT_FALSE(memoRow(2)->header()->browseButton()->isVisible());

    click(first->browseButton());
    EXPECT_FALSE(feed.composerRegion()->isVisible());
    EXPECT_TRUE(first->batchButton()->isVisible());
    EXPECT_EQ(first->batchButton()->text(), QStringLiteral("批量"));
    EXPECT_EQ(first->browseButton()->text(), QStringLiteral("退出浏览"));

    click(first->batchButton());
    EXPECT_EQ(first->batchButton()->text(), QStringLiteral("完成"));
    // Leaving browse mode ends batch selection with it, so the toolbar goes although "完成" was not
    // pressed.
    click(first->browseButton());
    EXPECT_TRUE(feed.composerRegion()->isVisible());
    EXPECT_FALSE(feed.batchToolbar()->isVisible());
}

TEST_F(DayFeedViewTest, ShowsTheSearchSummaryInPlainText)
{
    // Both the memo and the query hold markup. A label that took it as rich text would show bold
    // letters and lose the tags the user typed.
    Memo memo = StorageTestKit::memo(1, QStringLiteral("<b>咖啡</b> 和茶"));
    put(today, memo);
    DayFeedView &feed = shownFeed();
    SearchIndex::SearchResult hit;
    hit.date = today;
    hit.seqNumber = 1;
    model->loadSearchResults({hit}, QStringLiteral("<b>咖啡</b>"));
    settleFeed();

    SearchSummaryBar *summary = feed.feed()->searchSummary();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->title(), QStringLiteral("搜索「<b>咖啡</b>」"));
    EXPECT_EQ(summary->count(), QStringLiteral("1 条"));
    // A QLabel guesses its format by default, so the text alone does not prove anything: each
    // label with text must be set to plain text.
    for (QLabel *label : summary->findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    ASSERT_NE(memoRow(0), nullptr);
    EXPECT_FALSE(memoRow(0)->header()->isHidden());
}

TEST_F(DayFeedViewTest, ShowsTheTwoEmptyStates)
{
    DayFeedView &feed = shownFeed();
    EmptyFeedView *empty = feed.emptyState();
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->symbol(), QStringLiteral("square.and.pencil"));
    EXPECT_EQ(empty->title(), QStringLiteral("还没有笔记"));
    EXPECT_EQ(empty->subtitle(), QStringLiteral("从上方输入框开始，写完按 Ctrl + Return 保存"));
    EXPECT_TRUE(empty->isBreathing());

    // No hits with a query gives the search form of the empty state; the journal itself is just as
    // empty as before.
    model->loadSearchResults({}, QStringLiteral("咖啡"));
    settleFeed();
    EXPECT_EQ(empty->symbol(), QStringLiteral("magnifyingglass"));
    EXPECT_EQ(empty->title(), QStringLiteral("没有找到“咖啡”"));
    EXPECT_EQ(empty->subtitle(), QStringLiteral("换个关键词试试，或者清空搜索回到全部笔记"));
    EXPECT_FALSE(empty->isBreathing());

    model->loadAllMemos();
    settleFeed();
    EXPECT_TRUE(empty->isBreathing());
    view->hide();
    EXPECT_FALSE(empty->isBreathing());
}

// The feed shows what is loaded: before the first timeline is in, the journal says it holds
// no memo yet, and the memos take its place as they arrive.
TEST_F(DayFeedViewTest, TheEmptyStateShowsUntilTheFirstTimelineBringsMemos)
{
    put(today, 1, QStringLiteral("第一条"));
    showWhileTheFirstTimelineLoads();
    // Lets Qt deliver the events of showing. The model's jobs still wait, so the timeline stays on
    // its way.
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->isLoadingTimeline()) << "the first timeline is still on its way";
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->feed()->isVisible());
    EXPECT_EQ(view->emptyState()->title(), QStringLiteral("还没有笔记"));
    EXPECT_TRUE(view->emptyState()->isBreathing());

    settleFeed();
    EXPECT_FALSE(view->emptyState()->isVisible());
    ASSERT_TRUE(view->feed()->isVisible());
    ASSERT_NE(memoRow(0), nullptr);
    EXPECT_TRUE(memoRow(0)->isVisible());
}

TEST_F(DayFeedViewTest, PagesOnEachTimeTheFooterComesIntoView)
{
    // With 120 memos in pages of 50, the counts go 50, 100, 120, and a further scroll adds
    // nothing. The pinned memos come from all over the data but stand first in the list, so a page
    // that brought one of them again would push the count past 120.
    putMany(120, {10, 60, 110});
    DayFeedView &feed = shownFeed();
    ASSERT_EQ(feed.controller().rowCount(), 50);
    EXPECT_FALSE(feed.emptyState()->isVisible());
    QList<int> counts;
    for (int i = 0; i < 3; ++i) {
        scrollToEnd();
        counts.append(feed.controller().rowCount());
    }
    EXPECT_EQ(counts, (QList<int>{100, 120, 120}));
    EXPECT_TRUE(feed.feed()->jumpToBottomButton()->isVisible());
}

// A new timeline is seen from its top: the first one after the loading footer, a search
// with its summary, all memos after a search. The same timeline loaded again stays put.
TEST_F(DayFeedViewTest, EachNewTimelineStartsAtItsTop)
{
    putMany(120);
    // Shown while the first timeline loads: the loading footer is its only row for a while.
    showWhileTheFirstTimelineLoads();
    ASSERT_EQ(view->controller().footer(), DayFeedController::Footer::loading);
    settleFeed();
    ASSERT_EQ(view->controller().rowCount(), 50);
    QScrollBar *bar = view->feed()->area()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0) << "the first timeline";
    EXPECT_EQ(view->feed()->area()->firstVisibleRow(), 0);

    // The check that the bar has left 0 matters: from the top, a later value of 0 would say
    // nothing about the jump. Settling first also lets any page asked for by the scroll come in.
    const auto scrollHalfWay = [&] {
        bar->setValue(bar->maximum() / 2);
        settleFeed();
        ASSERT_GT(bar->value(), 0);
    };
    // Searches for the first 40 memos already in the list. The rows are shared, so what sends the
    // feed to its top is that the timeline is another one, not that its memos differ.
    const auto searchShownMemos = [&] {
        QList<SearchIndex::SearchResult> hits;
        for (int row = 0; row < 40; ++row) {
            SearchIndex::SearchResult hit;
            hit.date = view->controller().entry(row).date;
            hit.seqNumber = view->controller().entry(row).memo->seqNumber;
            hits.append(hit);
        }
        model->loadSearchResults(hits, QStringLiteral("memo"));
    };

    scrollHalfWay();
    searchShownMemos();
    settleFeed();
    EXPECT_EQ(bar->value(), 0) << "a search";
    ASSERT_NE(view->feed()->searchSummary(), nullptr);
    EXPECT_GE(view->feed()->searchSummary()->y(), 0) << "its summary is in view";

    scrollHalfWay();
    // Read after scrollHalfWay has settled, so rows measured on the way can no longer shift it.
    // The same query with the same hits then counts as the same timeline and keeps this position.
    const int kept = bar->value();
    searchShownMemos();
    settleFeed();
    EXPECT_EQ(bar->value(), kept) << "the same search again";

    model->loadAllMemos();
    settleFeed();
    EXPECT_EQ(bar->value(), 0) << "all memos after the search";
}

// The jump buttons reach the ends of the feed in one click: the top shows the search
// summary, the bottom the end of the last memo, with rows measured on the way much taller
// than estimated.
TEST_F(DayFeedViewTest, JumpButtonsReachTheEndsInOneClick)
{
    for (int i = 0; i < 120; ++i) {
        // The several paragraphs make each row taller than its estimate. Three memos share a day,
        // with numbers 3, 2, 1: i = 5 is number 1 of yesterday, as -5 / 3 rounds toward zero to
        // -1.
        Memo memo =
            StorageTestKit::memo(3 - i % 3, QStringLiteral("memo %1\n\nsecond line\n\nthird line\n\nfourth").arg(i));
        put(today.addDays(-i / 3), memo);
    }
    DayFeedView &feed = shownFeed();
    QScrollBar *bar = feed.feed()->area()->verticalScrollBar();
    // Search results: the top of the feed is their summary.
    QList<SearchIndex::SearchResult> hits;
    for (const MemoEntry &entry : model->allMemos()) {
        SearchIndex::SearchResult hit;
        hit.date = entry.date;
        hit.seqNumber = entry.memo->seqNumber;
        hits.append(hit);
    }
    model->loadSearchResults(hits, QStringLiteral("memo"));
    settleFeed();
    click(feed.feed()->jumpToBottomButton());
    // The jump comes after a delay on the scheduler. Settling first brings in the remaining memos,
    // so that once the delay has passed the jump aims at the real end, memo 119, and not at the
    // end of the first page.
    settleFeed();
    timers.advance(DayFeedController::jumpToBottomDelay);
    ASSERT_EQ(feed.controller().rowCount(), 120);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The area also has rows that are not memos, so areaRow turns the memo's row into the area's
    // own numbering before the two are compared.
    EXPECT_EQ(feed.feed()->area()->lastVisibleRow(), feed.feed()->areaRow(119));

    click(feed.feed()->jumpToTopButton());
    EXPECT_EQ(bar->value(), 0);
    ASSERT_NE(feed.feed()->searchSummary(), nullptr);
    EXPECT_GE(feed.feed()->searchSummary()->y(), 0) << "the summary is in view";

    // The same with the glides the window shows, its frames stepped by the test: the rows
    // measured on the way move the end, and the glide still ends there. Down eases out over
    // 0.3 s, up takes the standard animation.
    VirtualRowArea *area = feed.feed()->area();
    area->setAnimated(true);
    QVariantAnimation &glide = area->scrollAnimation();
    // Steps the glide as frames would. For 300 ms that is 16, 32 and so on up to 288, then exactly
    // 300, where Qt stops the animation. Going there in one step would skip the rows measured on
    // the way, which are the point of this part.
    const auto glideToTheEnd = [&glide] {
        ASSERT_EQ(glide.state(), QAbstractAnimation::Running);
        for (int time = 16; time < glide.duration(); time += 16)
            glide.setCurrentTime(time);
        glide.setCurrentTime(glide.duration());
        ASSERT_EQ(glide.state(), QAbstractAnimation::Stopped);
    };
    // One animation object serves both directions, so its duration and curve are checked after
    // each click, before the glide is stepped.
    const auto expectPace = [&glide](const DS::Animation &pace) {
        EXPECT_EQ(glide.duration(), int(pace.duration.count()));
        EXPECT_EQ(glide.easingCurve(), pace.curve);
    };
    click(feed.feed()->jumpToBottomButton());
    // The click down starts its glide after the delay; before that the animation is not running
    // and glideToTheEnd would fail. The click up needs no such wait.
    timers.advance(DayFeedController::jumpToBottomDelay);
    expectPace(DS::Animation::easeOut(300ms));
    glideToTheEnd();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(area->lastVisibleRow(), feed.feed()->areaRow(119));
    click(feed.feed()->jumpToTopButton());
    expectPace(DS::Anims::standard());
    glideToTheEnd();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_GE(feed.feed()->searchSummary()->y(), 0);
}

// After a send the new memo is brought into view, though the all-memos timeline it lands in
// is still loading when the feed is asked to show it, and though pinned memos come first.
TEST_F(DayFeedViewTest, ANewMemoIsScrolledIntoViewOnceItsTimelineIsIn)
{
    QList<int> pinned;
    for (int i = 0; i < 40; ++i)
        pinned.append(i);
    // Sixty memos, three a day, fill the days from today back to 19 days ago. The first forty are
    // pinned and so stand above the one looked for.
    putMany(60, pinned);
    DayFeedView &feed = shownFeed();
    // Starts from another timeline, the oldest day alone, in which the wanted memo has no row yet.
    model->loadDay(today.addDays(-19));
    settleFeed();
    // The 48th memo: unpinned, below the forty pinned ones.
    const QDate day = today.addDays(-47 / 3);
    // With index 47 the day is 15 days back, since 47 / 3 is 15, and the number is 3 - 2 = 1,
    // matching how putMany places its memos.
    const QString target = key(day, 3 - 47 % 3);

    model->loadAllMemos();
    // The target is set while the timeline is still loading. The zero advance gives the feed its
    // chance to scroll too early; the target must survive that and be used when the row arrives.
    feed.controller().scrollTargets().setNewlyInsertedKey(target);
    timers.advance(0ms);
    settleFeed();
    // The row is looked up by key, because the pinned memos make it differ from the memo's place
    // by date.
    const int row = feed.controller().rowIndex().rowOfKey(target);
    ASSERT_GE(row, 40) << "below the pinned memos";
    ASSERT_NE(memoRow(row), nullptr);
    const QRect shown = memoRow(row)->geometry();
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), feed.feed()->area()->viewport()->height());
}

// Built cards take a change of the AI or speech settings at once.
TEST_F(DayFeedViewTest, BuiltCardsFollowAChangeOfTheAiAndSpeechSettings)
{
    put(today, 1, QStringLiteral("a"));
    shownFeed();
    ASSERT_NE(memoRow(0), nullptr);
    // Without settings the card holds no AI config. This makes sure the value found below comes
    // from setAiConfig.
    ASSERT_FALSE(memoRow(0)->card()->inputs().aiConfig.has_value());
    AIConfig ai = AIConfig::defaultConfig();
    ai.features.beautify = true;
    ai.apiKey = QStringLiteral("k");
    model->setAiConfig(ai);
    settleFeed();
    EXPECT_TRUE(memoRow(0)->card()->inputs().aiConfig.has_value());
    TTSConfig tts = TTSConfig::defaultConfig();
    tts.apiKey = QStringLiteral("t");
    model->setTtsConfig(tts);
    settleFeed();
    EXPECT_TRUE(memoRow(0)->card()->inputs().ttsConfig.has_value());
}

// Rows that move under a still pointer (a scroll that is not the wheel's, a reload) count as
// scrolling: the cards look at the pointer again once the rows come to rest.
TEST_F(DayFeedViewTest, RowsMovedWithoutTheWheelEndInAScrollStop)
{
    putMany(60);
    DayFeedView &feed = shownFeed();
    ScrollActivityTracker &scroll = feed.controller().scrollActivity();
    // Showing the feed moved its rows, which counts as scrolling. The idle interval has to pass
    // before a new movement can be told from that one.
    timers.advance(ScrollActivityTracker::idleInterval);
    ASSERT_FALSE(scroll.isScrolling());
    feed.feed()->area()->verticalScrollBar()->setValue(400);
    EXPECT_TRUE(scroll.isScrolling());
    timers.advance(ScrollActivityTracker::idleInterval);
    EXPECT_FALSE(scroll.isScrolling());
    model->loadDay(today.addDays(-1));
    settleFeed();
    EXPECT_TRUE(scroll.isScrolling()) << "a new timeline";
    timers.advance(ScrollActivityTracker::idleInterval);
    ASSERT_FALSE(scroll.isScrolling());
    // Loads the day already shown. The rows end where they were, so the tracker must stay at rest
    // and the cards need not look at the pointer again.
    model->loadDay(today.addDays(-1));
    settleFeed();
    EXPECT_FALSE(scroll.isScrolling()) << "the same rows again: nothing moved";
}

TEST_F(DayFeedViewTest, BatchSelectionByClickingCardsAndDeletingAfterConfirmation)
{
    for (int i = 1; i <= 3; ++i)
        put(today, i, QStringLiteral("m%1").arg(i), QStringLiteral("0%1:00").arg(i));
    DayFeedView &feed = shownFeed();
    feed.controller().toggleBrowseMode();
    feed.controller().toggleBatchSelecting();
    BatchToolbar *toolbar = feed.batchToolbar();
    ASSERT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->countText(), QStringLiteral("已选 0 条"));
    EXPECT_EQ(toolbar->selectAllButton()->text(), QStringLiteral("全选"));
    EXPECT_FALSE(toolbar->exportButton()->isVisible());
    EXPECT_FALSE(toolbar->deleteButton()->isEnabled());

    // Clicks on the layer toggle: row 0 is selected, cleared and selected again, and with row 2
    // that makes the two memos counted below.
    click(memoRow(0)->selectionLayer());
    EXPECT_TRUE(memoRow(0)->showsSelectedMark());
    click(memoRow(0)->selectionLayer());
    EXPECT_FALSE(memoRow(0)->showsSelectedMark());
    click(memoRow(0)->selectionLayer());
    click(memoRow(2)->selectionLayer());
    EXPECT_EQ(toolbar->countText(), QStringLiteral("已选 2 条"));
    ASSERT_TRUE(toolbar->deleteButton()->isEnabled());

    // The confirmation answers inside this click, so the deletion is already asked for when the
    // question is compared. The rows go once settleFeed has run the model's jobs.
    click(toolbar->deleteButton());
    EXPECT_EQ(questions, QStringList{QStringLiteral("删除选中的 2 条记录？（进入回收站，可撤销）")});
    settleFeed();
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_EQ(feed.controller().rowCount(), 1);
    EXPECT_EQ(model->pendingUndoDelete()->label, QStringLiteral("已删除 2 条"));
}

// The batch toolbar's "删除" and "取消", which end the selection and so hide the toolbar,
// pressed by mouse and Space: the letters, blanks and Returns typed then select, delete and
// leave nothing, the focus stays in the button's place, and Tab goes on from there.
TEST_F(DayFeedViewTest, TheBatchToolbarGoneKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    // The remainder keeps the hour at one digit after the leading zero: memo 12 gets 02:00, where
    // 12 itself would give 012:00.
    for (int i = 1; i <= 12; ++i)
        put(today, i, QStringLiteral("m%1").arg(i), QStringLiteral("0%1:00").arg(i % 10));
    // Returns a function that opens a fresh feed with one memo selected and hands back the button
    // to press. `button` is captured by value, since the parameter is gone by the time that
    // function runs.
    const auto selecting = [this](std::function<QAbstractButton *(BatchToolbar &)> button) {
        return [this, button]() -> QAbstractButton * {
            DayFeedView &feed = shownFeed();
            view->activateWindow();
            // EXPECT and not ASSERT, as ASSERT returns without a value and this lambda returns a
            // button. The window must be active for the keyboard focus to be real.
            EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
            feed.controller().toggleBrowseMode();
            feed.controller().toggleBatchSelecting();
            click(memoRow(0)->selectionLayer());
            return button(*feed.batchToolbar());
        };
    };
    // Puts into one string what stray keys could change: rows, selected memos, selection mode and
    // questions asked. With twelve memos, one selected and nothing asked, it reads
    // "12|1|selecting|".
    const auto state = [this] {
        DayFeedController &controller = view->controller();
        return (QString::number(controller.rowCount()) + QLatin1Char('|') + QString::number(controller.selectedCount())
                + (controller.batch().isSelecting() ? "|selecting|" : "||") + questions.join(QLatin1Char(',')))
            .toStdString();
    };
    // Deleting needs a settleFeed as its step, so that the rows really go while the focus is
    // watched; cancelling has nothing to load.
    const Row rows[] = {
        {.what = "删除",
         .open = selecting([](BatchToolbar &toolbar) { return toolbar.deleteButton(); }),
         .steps = {[this] { settleFeed(); }},
         .focusBack = false},
        {.what = "取消",
         .open = selecting([](BatchToolbar &toolbar) { return toolbar.cancelButton(); }),
         .focusBack = false},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, state);
}

// "浏览" pressed by mouse and Space, then its row scrolled away and taken for reuse: the focus
// stays in the list's place rather than walking through the rows to the field beyond (the
// window's search field), and the letters, blanks and Returns typed then change nothing.
TEST_F(DayFeedViewTest, ARecycledRowKeepsTheFocusInItsPlace)
{
    // Enough memos that going to the end leaves the first row far behind and its widget free for
    // another row.
    putMany(60);
    QLineEdit *search = nullptr;
    // Reads `view` and `search`, which the opening function below sets, so it can be called only
    // after that has run. The field's text is included because letters landing there are what the
    // test guards against.
    const auto state = [&] {
        DayFeedController &controller = view->controller();
        return (QString::number(controller.rowCount()) + (controller.isBrowseMode() ? "|browsing|" : "|writing|")
                + (controller.batch().isSelecting() ? "selecting|" : "|") + search->text())
            .toStdString();
    };
    const SelfTurningButtons::Row browse{
        .what = "浏览, its row recycled",
        .open =
            [&]() -> QAbstractButton * {
                DayFeedView &feed = shownFeed();
                // A child of the feed, so it is deleted with it and each opening makes its own.
                search = new QLineEdit(&feed);
                search->setGeometry(0, 0, 120, 24);
                search->show();
                view->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
                return memoRow(0)->header()->browseButton();
            },
        .offWhileRunning = false,
        .steps = {[&] {
            scrollToEnd();
            EXPECT_EQ(memoRow(0), nullptr) << "the first row's widget is taken for reuse";
        }},
        .focusBack = false};
    SelfTurningButtons::check(browse, state);
}

// In batch selection the toolbar floats over the feed's bottom edge: Tab through the cards'
// tag rows stops only where the user sees them, above the toolbar.
TEST_F(DayFeedViewTest, TabInBatchSelectionNeverStopsUnderTheToolbar)
{
    for (int i = 1; i <= 12; ++i) {
        Memo memo = StorageTestKit::memo(i, QStringLiteral("第 %1 条").arg(i));
        // A tag gives each card something Tab can stop at.
        memo.tags = {QStringLiteral("标签%1").arg(i)};
        put(today, memo);
    }
    DayFeedView::Setup feedSetup;
    feedSetup.controller = setup();
    feedSetup.cardFactory = MemoCardView::factory();
    DayFeedView &feed = shownFeed(std::move(feedSetup));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    feed.controller().toggleBrowseMode();
    feed.controller().toggleBatchSelecting();
    settleFeed();
    QWidget *toolbar = feed.batchToolbar();
    ASSERT_TRUE(toolbar->isVisible());
    VirtualRowArea *area = feed.feed()->area();
    // Starts from the list itself, so that the first Tab goes into its cards.
    area->setFocus(Qt::TabFocusReason);

    QList<QWidget *> reached;
    // The limit ends the loop if Tab keeps going round inside the list; leaving the list ends it
    // sooner.
    for (int press = 0; press < 14; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (!area->isAncestorOf(focus))
            break;
        reached.append(focus);
        // The toolbar's geometry is in the feed's coordinates, so the focused widget's box is
        // mapped there before the two are compared.
        const QRect box(focus->mapTo(view.get(), QPoint()), focus->size());
        EXPECT_FALSE(box.intersects(toolbar->geometry())) << "stop " << press << " lies under the toolbar";
    }
    // Without this, a Tab that left the list on its first press would pass with no stop checked.
    EXPECT_GE(reached.size(), 6) << "Tab went on through the cards";
}

TEST_F(DayFeedViewTest, OffersExportOnlyWithAPageWriter)
{
    put(today, 1, QStringLiteral("a"));
    DayFeedView::Setup feedSetup;
    feedSetup.controller = setup();
    // Having a writer is what makes the export button appear; this one writes nothing and reports
    // success. It is set after setup(), which fills the whole controller part.
    feedSetup.controller.htmlWriter = [](QIODevice &, const QList<MemoEntry> &, const AttachmentManager &,
                                         const QDateTime &) { return true; };
    DayFeedView &feed = shownFeed(std::move(feedSetup));
    feed.controller().toggleBrowseMode();
    feed.controller().toggleBatchSelecting();
    EXPECT_TRUE(feed.batchToolbar()->exportButton()->isVisible());
    EXPECT_FALSE(feed.batchToolbar()->exportButton()->isEnabled());
    // The journal holds one memo, so selecting it selects all, and the other button turns to
    // "取消全选".
    click(memoRow(0)->selectionLayer());
    EXPECT_TRUE(feed.batchToolbar()->exportButton()->isEnabled());
    EXPECT_EQ(feed.batchToolbar()->selectAllButton()->text(), QStringLiteral("取消全选"));
}

TEST_F(DayFeedViewTest, NothingReactsWhileAMemoIsSubmitted)
{
    put(today, 1, QStringLiteral("a"));
    DayFeedView &feed = shownFeed();
    // The flag has to work on rows already built: the header's button and the card go off at once,
    // with no reload, and the card comes back when it is cleared.
    feed.controller().setSubmitting(true);
    EXPECT_FALSE(memoRow(0)->header()->browseButton()->isEnabled());
    EXPECT_FALSE(memoRow(0)->card()->isEnabled());
    feed.controller().setSubmitting(false);
    EXPECT_TRUE(memoRow(0)->card()->isEnabled());
}

// With ZAVELO_DAYFEED_SCREENSHOTS set to a folder, each theme's feed, batch selection and
// empty journal are saved there as "dayfeed-<theme>-<state>.png".
TEST_F(DayFeedViewTest, DrawsBothThemes)
{
    Memo tagged =
        StorageTestKit::memo(1, QStringLiteral("**东京**的早晨很安静，去筑地吃了玉子烧。\n\n下午在上野公园散步。"));
    tagged.tags = {QStringLiteral("旅行")};
    tagged.time = QStringLiteral("08:40");
    put(today, tagged);
    put(today, 2, QStringLiteral("整理了旅行照片，挑了二十张做相册。"), QStringLiteral("21:15"));
    put(today.addDays(-1), 1, QStringLiteral("读完《东京漫步》，记下几条想去的小巷。"));
    put(QDate(today.year(), 1, 1), 1, QStringLiteral("新年第一天：写下今年想做的三件事。"));
    const QString folder = qEnvironmentVariable("ZAVELO_DAYFEED_SCREENSHOTS");
    // Each picture shows the feed at rest, after its fades.
    ManualAnimationClock motion;
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        DayFeedView::Setup cardSetup;
        cardSetup.controller = setup();
        cardSetup.cardFactory = MemoCardView::factory();
        DayFeedView &feed = shownFeed(std::move(cardSetup));
        // Finishes the fades, paints what is pending and takes the picture. The pixel near the
        // lower left corner must have the current theme's background, so a feed still painted in
        // the other theme fails even when no folder is set.
        const auto save = [&](const QString &state) {
            motion.advance(std::chrono::seconds(1));
            QApplication::processEvents();
            const QImage image = view->grab().toImage();
            // The margin beside the cards.
            EXPECT_EQ(image.pixelColor(8, image.height() - 2).name(), DS::Colors::appBackground().name())
                << state.toStdString();
            if (!folder.isEmpty()) {
                EXPECT_TRUE(image.save(
                    QDir(folder).filePath(QStringLiteral("dayfeed-%1-%2.png").arg(theme.rawValue(), state))));
            }
        };
        save(QStringLiteral("feed"));

        SearchIndex::SearchResult hit;
        hit.date = today;
        hit.seqNumber = 1;
        SearchIndex::SearchResult other = hit;
        other.date = today.addDays(-1);
        model->loadSearchResults({hit, other}, QStringLiteral("东京"));
        settleFeed();
        save(QStringLiteral("search"));

        model->loadAllMemos();
        settleFeed();
        feed.controller().toggleBrowseMode();
        feed.controller().toggleBatchSelecting();
        feed.controller().toggleSelection(feed.controller().rowKey(1));
        settleFeed();
        // The toolbar covers the bottom edge; the background shows above it.
        motion.advance(std::chrono::seconds(1));
        QApplication::processEvents();
        // Not taken through `save`: the toolbar lies over the bottom edge, where that function
        // reads its background pixel.
        const QImage batch = feed.grab().toImage();
        if (!folder.isEmpty()) {
            EXPECT_TRUE(
                batch.save(QDir(folder).filePath(QStringLiteral("dayfeed-%1-batch.png").arg(theme.rawValue()))));
        }
        // Ends the batch selection too, which clears the toolbar from the bottom edge before
        // `save` reads its pixel there again.
        feed.controller().toggleBrowseMode();

        model->loadSearchResults({}, QStringLiteral("咖啡"));
        settleFeed();
        save(QStringLiteral("empty-search"));
        // Drops this feed first, as shownFeed would otherwise build the empty one while it still
        // exists.
        view.reset();
        TempRoot emptyRoot;
        // A store on a folder of its own, so the journal is really empty while the fixture's memos
        // stay for the next theme. Root, store and model are declared in the order they depend on
        // each other and so end in reverse.
        DayStore emptyStore{DiskPaths(emptyRoot.path()), clock.clock()};
        DayViewModel emptyModel(emptyStore, nullptr, DayViewModel::Environment{background, saveQueue, clock.clock()});
        DayFeedView::Setup emptySetup;
        emptySetup.controller = setup();
        // Replaces just the model after setup(). As it is not null, shownFeed keeps this
        // controller part as it stands.
        emptySetup.controller.model = &emptyModel;
        shownFeed(std::move(emptySetup));
        save(QStringLiteral("empty"));
        // The feed points to `emptyModel`, a local of this round, while `view` is a member that
        // would outlive it. It has to go before the round ends.
        view.reset();
    }
}

} // namespace
