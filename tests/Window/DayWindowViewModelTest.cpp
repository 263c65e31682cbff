/*
 * Checks that the window's view model interface passes calls on to a real day view model and
 * brings its state and signals back. Timeline loads, messages and the undo offer are each
 * triggered on one side and observed on the other. Work started by a call completes in settle(),
 * so a test calls it before reading timelines or files.
 */
#include "Window/DayWindowViewModel.h"
#include "support/DayViewModelFixture.h"

#include <QSignalSpy>

namespace {

const QDate yesterday = DayViewModelTest::today.addDays(-1);

// The window's interface over a real day view model on a fresh data root: today "东京 散步
// #旅行" and "读书", yesterday "昨天的账".
class DayWindowViewModelTest : public DayViewModelTest {
public:
    void SetUp() override
    {
        Memo travel = StorageTestKit::memo(1, QStringLiteral("东京 散步 #旅行"));
        travel.tags = {QStringLiteral("旅行")};
        put(today, travel);
        put(today, 2, QStringLiteral("读书"), QStringLiteral("10:00"));
        put(yesterday, 1, QStringLiteral("昨天的账"));
    }

    // Initialised right after the base fixture's constructor, so `model` has to exist by then;
    // SetUp() would be too late to create it.
    DayWindowViewModel window{*model};
};

TEST_F(DayWindowViewModelTest, TimelineCallsReachTheDayViewModel)
{
    using Mode = DayViewModel::TimelineMode;
    // The cases share one model and run in order, each load replacing the timeline before it. The
    // day refresh comes last because the checks after the loop expect today selected and no search
    // active.
    const struct {
        const char *label;
        std::function<void(WindowViewModel &)> call;
        Mode mode;
        QStringList bodies;
    } cases[] = {
        {"all memos", [](WindowViewModel &w) { w.loadAllMemos(); }, Mode::all,
         {"读书", "东京 散步 #旅行", "昨天的账"}},
        {"a day", [](WindowViewModel &w) { w.loadDay(yesterday); }, Mode::day, {"昨天的账"}},
        {"a tag", [](WindowViewModel &w) { w.loadMemosWithTag(QStringLiteral("旅行")); }, Mode::filtered,
         {"东京 散步 #旅行"}},
        {"search results",
         [this](WindowViewModel &w) { w.loadSearchResults(index.search(QStringLiteral("东京"), 50), QStringLiteral("东京")); },
         Mode::filtered, {"东京 散步 #旅行"}},
        {"a refresh of the day after a write by others",
         [this](WindowViewModel &w) {
             w.loadDay(today);
             // The first load has to finish before the file is written, otherwise it could pick up
             // the new memo itself and the refresh would prove nothing.
             settle();
             // At 11:00 this memo is later than "读书" at 10:00, so it is expected at the top of the
             // list.
             put(today, 3, QStringLiteral("别处写的"), QStringLiteral("11:00"));
             w.refreshCurrentTimeline(false);
         },
         Mode::day, {"别处写的", "读书", "东京 散步 #旅行"}},
    };
    for (const auto &c : cases) {
        c.call(window);
        settle();
        EXPECT_EQ(model->timelineMode(), c.mode) << c.label;
        EXPECT_EQ(bodies(model->allMemos()), c.bodies) << c.label;
    }
    EXPECT_EQ(model->selectedDate(), today);
    EXPECT_EQ(model->activeSearchQuery(), std::nullopt) << "a day load leaves the search";
}

TEST_F(DayWindowViewModelTest, AnnouncementsAndTextsComeFromTheDayViewModel)
{
    QSignalSpy loaded(&window, &WindowViewModel::hasLoadedInitialTimelineChanged);
    EXPECT_FALSE(window.hasLoadedInitialTimeline());
    window.loadAllMemos();
    settle();
    // The number of announcements is left open; what counts is that the last one carries true.
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_TRUE(loaded.last().first().toBool());
    EXPECT_TRUE(window.hasLoadedInitialTimeline());

    QSignalSpy errors(&window, &WindowViewModel::lastErrorChanged);
    QSignalSpy notices(&window, &WindowViewModel::lastSuccessChanged);
    model->setLastError(QStringLiteral("保存失败"));
    model->setLastSuccess(QStringLiteral("已导入 3 条"));
    EXPECT_EQ(window.lastError(), QStringLiteral("保存失败"));
    EXPECT_EQ(window.lastSuccess(), QStringLiteral("已导入 3 条"));
    window.clearLastError();
    window.clearLastSuccess();
    EXPECT_EQ(model->lastError(), std::nullopt);
    EXPECT_EQ(model->lastSuccess(), std::nullopt);
    // Setting and clearing a text announce one change each, which makes two per signal.
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(notices.size(), 2);
}

TEST_F(DayWindowViewModelTest, UndoOfferAndSavedHookFollowARealDeletion)
{
    int saves = 0;
    window.setOnSavedSuccessfully([&] { ++saves; });
    QSignalSpy offers(&window, &WindowViewModel::pendingUndoDeleteChanged);
    window.loadAllMemos();
    settle();

    // The first entry is "读书", memo 2 of today, as the order of the full timeline shows; the disk
    // checks below therefore look for number 2.
    model->deleteMemo(model->allMemos().first().memo);
    settle();
    ASSERT_TRUE(model->pendingUndoDelete());
    // The window's offer carries the id of the model's own offer and adds the text to display.
    EXPECT_EQ(window.pendingUndoDelete(),
              (WindowViewModel::PendingUndoDelete{model->pendingUndoDelete()->id, QStringLiteral("已删除 1 条")}));
    EXPECT_FALSE(offers.isEmpty());
    EXPECT_EQ(saves, 1);

    window.undoDelete();
    settle();
    EXPECT_TRUE(onDisk(today, 2)) << "the memo is back";
    EXPECT_EQ(window.pendingUndoDelete(), std::nullopt);
    // Undoing a deletion calls the saved hook too, so the count goes from 1 to 2.
    EXPECT_EQ(saves, 2);

    model->deleteMemo(model->allMemos().first().memo);
    settle();
    // Unlike undoDelete(), this only drops the offer; the memo deleted again just above does not
    // return to its day.
    window.clearPendingUndoDelete();
    EXPECT_EQ(model->pendingUndoDelete(), std::nullopt) << "the offer is withdrawn, the memo stays in the trash";
    EXPECT_FALSE(onDisk(today, 2));
}

} // namespace
