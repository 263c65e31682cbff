/*
 * Checks how the view model loads, replaces and refreshes its timeline, on queues the tests step
 * by hand. A load puts a barrier on the save queue, then reads on the background executor, and its
 * result is applied once the main thread's events run. settle() drives all three stages, while
 * runAll() and runNext() stop a load between them, so a test can look at the state there or start
 * a competing load. The expected lists come from the three memos SetUp writes on two days, plus
 * those a test adds.
 */
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "support/DayViewModelFixture.h"
#include "support/ProcessStopGuard.h"

namespace {

// Day B is the later day, so its memo stands first when both days are shown.
const QDate dayA(2025, 3, 10);
const QDate dayB(2025, 3, 11);

using Load = std::function<void(DayViewModel &)>;

// Pairs a way to start a load with the list it should leave. The name goes into the trace, so a
// failure inside a loop tells which case it was.
struct NamedLoad {
    const char *name;
    Load start;
    QStringList shows; // bodies of the applied timeline
};

// Builds a hit by hand instead of searching, so a test can choose its snippet or point it at a
// memo that does not exist.
SearchIndex::SearchResult result(const QDate &date, int seqNumber, const QString &snippet = {})
{
    SearchIndex::SearchResult hit;
    hit.date = date;
    hit.seqNumber = seqNumber;
    hit.snippet = snippet;
    return hit;
}

// Day A: a1 tagged "x" and the pinned a2; day B: b1 tagged "y".
class TimelineTest : public DayViewModelTest {
protected:
    void SetUp() override
    {
        Memo a1 = StorageTestKit::memo(1, QStringLiteral("a1"));
        a1.tags = {QStringLiteral("x")};
        put(dayA, a1);
        Memo a2 = StorageTestKit::memo(2, QStringLiteral("a2"));
        a2.pinned = true;
        put(dayA, a2);
        Memo b1 = StorageTestKit::memo(1, QStringLiteral("b1"));
        b1.tags = {QStringLiteral("y")};
        put(dayB, b1);
    }

    // allMemos() keeps timeline order and ignores pins: b1 of the later day comes ahead of the
    // pinned a2. Moving pinned memos to the front is left to displayMemos().
    static NamedLoad all() { return {"all", [](DayViewModel &m) { m.loadAllMemos(); }, {"b1", "a2", "a1"}}; }
    // The day is captured by value because the load runs long after this call has returned; the
    // caller names the expected bodies, as they depend on the day.
    static NamedLoad day(const QDate &d, QStringList shows)
    {
        return {"day", [d](DayViewModel &m) { m.loadDay(d); }, shows};
    }
    static NamedLoad tag(const QString &t, QStringList shows)
    {
        return {"tag", [t](DayViewModel &m) { m.loadMemosWithTag(t); }, shows};
    }
    static NamedLoad pinned() { return {"pinned", [](DayViewModel &m) { m.loadPinnedMemos(); }, {"a2"}}; }
    static NamedLoad search()
    {
        return {"search", [](DayViewModel &m) { m.loadSearchResults({result(dayB, 1)}, QStringLiteral("b")); }, {"b1"}};
    }
};

} // namespace

TEST_F(TimelineTest, ASupersededLoadNeverAppliesWhateverStageItReached)
{
    // The two loads of each pair show different lists, so finding the first one's list among the
    // published ones can only mean that the superseded load was applied.
    const QList<std::pair<NamedLoad, NamedLoad>> pairs{
        {day(dayA, {"a2", "a1"}), day(dayB, {"b1"})},
        {all(), tag(QStringLiteral("x"), {"a1"})},
        {tag(QStringLiteral("x"), {"a1"}), tag(QStringLiteral("y"), {"b1"})},
        {tag(QStringLiteral("x"), {"a1"}), search()},
        {day(dayA, {"a2", "a1"}), search()},
        {all(), pinned()},
        {search(), day(dayA, {"a2", "a1"})},
    };
    // The two points at which a load is overtaken: before any of its work has run, or with its
    // read done and the result waiting for the main thread. Seven pairs at two stages make
    // fourteen cases.
    enum class Stage { queued, readFinished };
    for (const auto &[first, second] : pairs) {
        for (const Stage stage : {Stage::queued, Stage::readFinished}) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name
                         + (stage == Stage::queued ? ", before its read" : ", after its read"));
            // A new view model for each case, so no list or loading state carries over from the
            // case before.
            auto viewModel = makeModel(&index);
            QList<QStringList> published;
            // Records the list at every signal rather than just at the end, so a superseded list
            // shown briefly and then replaced is caught too.
            QObject::connect(viewModel.get(), &DayViewModel::allMemosChanged, viewModel.get(),
                             [&] { published.append(bodies(viewModel->allMemos())); });

            first.start(*viewModel);
            if (stage == Stage::readFinished) {
                // The save queue goes first: its barrier is what hands the read to the background
                // executor.
                saveQueue->runAll();
                background->runAll(); // the result now waits for the main thread
            }
            second.start(*viewModel);
            settle();

            EXPECT_FALSE(published.contains(first.shows)) << "the superseded result was shown";
            EXPECT_EQ(bodies(viewModel->allMemos()), second.shows);
            EXPECT_FALSE(viewModel->isLoadingTimeline());
        }
    }
}

TEST_F(TimelineTest, ALoadReadsOnlyAfterEveryWriteQueuedBeforeIt)
{
    model->loadAllMemos();
    settle();
    // b1 is first, as day B is the later day, which is why the update below is addressed to dayB.
    Memo edited = model->allMemos().at(0).memo;
    edited.body = QStringLiteral("b1 edited");
    model->updateMemo(edited, dayB);

    // The index is dropped so that the read must go to the disk.
    index.rebuildIndex();
    model->loadAllMemos();
    // The save queue now holds the update and then the load's barrier. The background count must
    // stay 0 until both have run and then become 1; a read started earlier could still find the
    // old text.
    EXPECT_EQ(background->pending(), 0) << "the read waits behind the save queue";
    saveQueue->runNext(); // the update
    EXPECT_EQ(background->pending(), 0);
    saveQueue->runNext(); // the load's barrier
    ASSERT_EQ(background->pending(), 1);
    settle();

    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"b1 edited", "a2", "a1"}));
}

TEST_F(TimelineTest, EachLoadSetsItsModeAndClearsTheSearchContextBeforeItsResultArrives)
{
    struct Case {
        NamedLoad load;
        DayViewModel::TimelineMode mode;
        std::optional<QString> tag;
        // Whether the load empties the list as it starts instead of leaving the old one until its
        // result arrives.
        bool listClearedAtStart;
    };
    const QList<Case> cases{
        {all(), DayViewModel::TimelineMode::all, std::nullopt, false},
        {day(dayA, {"a2", "a1"}), DayViewModel::TimelineMode::day, std::nullopt, false},
        {tag(QStringLiteral("x"), {"a1"}), DayViewModel::TimelineMode::filtered, QStringLiteral("x"), true},
        {pinned(), DayViewModel::TimelineMode::pinned, std::nullopt, true},
        {{"images", [](DayViewModel &m) { m.loadMemosWithImages(); }, {}}, DayViewModel::TimelineMode::filtered,
         std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.load.name);
        auto viewModel = makeModel(&index);
        // Starts from an applied search, so that the query, count and snippet are set and the list
        // holds a1. Otherwise the checks for a cleared context would pass without anything having
        // been cleared.
        viewModel->loadSearchResults({result(dayA, 1, QStringLiteral(">>>a<<<1"))}, QStringLiteral("a"));
        settle();
        int stopAudio = 0;
        QObject context;
        // Observed after the search has settled, so the count of 1 belongs to the load under test
        // alone.
        NotificationCenter::shared().observe(NotificationNames::stopZaveloAudioPlayback, &context,
                                             [&](const Notification &) { ++stopAudio; });

        // The checks from here to settle() see what the load does at once, before any queue has
        // run.
        c.load.start(*viewModel);

        EXPECT_EQ(stopAudio, 1);
        EXPECT_EQ(viewModel->timelineMode(), c.mode);
        EXPECT_EQ(viewModel->currentFilterTag(), c.tag);
        EXPECT_EQ(viewModel->activeSearchQuery(), std::nullopt);
        EXPECT_EQ(viewModel->searchResultCount(), 0);
        EXPECT_TRUE(viewModel->searchSnippets().isEmpty());
        EXPECT_TRUE(viewModel->isLoadingTimeline());
        EXPECT_EQ(viewModel->allMemos().isEmpty(), c.listClearedAtStart)
            << "the old list stays until the result arrives, except for tag, filter and pinned loads";
        settle();
        EXPECT_EQ(bodies(viewModel->allMemos()), c.load.shows);
    }
}

TEST_F(TimelineTest, AResultIsAppliedOnlyOnTheMainThread)
{
    // The flag is sampled inside the signal, since after settle() it is false either way. The
    // single true also shows that the list was announced once.
    QList<bool> loadingSeen;
    QObject::connect(model.get(), &DayViewModel::allMemosChanged, model.get(),
                     [&] { loadingSeen.append(model->isLoadingTimeline()); });
    model->loadDay(dayA);
    saveQueue->runAll();
    background->runAll();
    EXPECT_TRUE(model->allMemos().isEmpty()) << "the read's result waits for the event loop";
    settle();
    EXPECT_EQ(bodies(model->memos()), (QStringList{"a2", "a1"}));
    ASSERT_EQ(model->allMemos().size(), 2);
    EXPECT_EQ(model->allMemos().at(0).date, dayA);
    EXPECT_EQ(loadingSeen, QList<bool>{true}) << "the list is assigned before loading ends";
}

TEST_F(TimelineTest, TheFirstFinishedLoadOfAnyKindMarksTheInitialTimelineLoaded)
{
    QList<bool> announced;
    QObject::connect(model.get(), &DayViewModel::hasLoadedInitialTimelineChanged, model.get(),
                     [&] { announced.append(model->hasLoadedInitialTimeline()); });

    // The second load supersedes the first. Both reads are then run, yet neither result has been
    // applied, so the flag must still be unset.
    model->loadPinnedMemos();
    model->loadMemosWithTag(QStringLiteral("x"));
    saveQueue->runAll();
    background->runAll();
    EXPECT_FALSE(model->hasLoadedInitialTimeline()) << "a load that did not apply leaves it unset";
    settle();
    EXPECT_TRUE(model->hasLoadedInitialTimeline());

    model->loadAllMemos();
    settle();
    EXPECT_TRUE(model->hasLoadedInitialTimeline());
    // One announcement for each applied load, although the second leaves the value at true; the
    // superseded pinned load announces nothing.
    EXPECT_EQ(announced, (QList<bool>{true, true}));
}

TEST_F(TimelineTest, SearchResultsShowTheMemosOnDiskWithTheirSnippets)
{
    put(dayA, 7, QStringLiteral("seventh"));
    // The third result names a memo that was never written, so three results lead to two memos
    // shown.
    const QList<SearchIndex::SearchResult> results{result(dayA, 7, QStringLiteral(">>>seven<<<th")),
                                                   result(dayA, 2, QStringLiteral("a>>>2<<<")),
                                                   result(dayB, 9, QStringLiteral("gone"))};
    model->loadSearchResults(results, QStringLiteral("q"));
    EXPECT_EQ(model->activeSearchQuery(), QStringLiteral("q"));
    EXPECT_EQ(model->searchResultCount(), 3);
    settle();

    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"seventh", "a2"})) << "a result whose file is gone is left out";
    EXPECT_EQ(model->searchResultCount(), 3) << "but still counted";
    EXPECT_EQ(model->searchSnippet(dayA, 7), QStringLiteral(">>>seven<<<th"));
    EXPECT_EQ(model->searchSnippet(dayA, 2), QStringLiteral("a>>>2<<<"));
    // a1 exists on disk but was not among the results, so it has no snippet.
    EXPECT_EQ(model->searchSnippet(dayA, 1), std::nullopt);
    EXPECT_TRUE(model->searchSnippets().contains(QStringLiteral("2025-03-10-7"))) << "no leading zeros";
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::filtered);
}

TEST_F(TimelineTest, ARefreshRepeatsSearchesTagsAndFiltersOnlyForOutsideWrites)
{
    struct Case {
        NamedLoad load;
        QStringList tags; // of both memos, so that the timeline includes them
        // Whether a refresh that reports no outside write loads this timeline again; after an
        // outside write every case here is expected to.
        bool repeatedWhenActive;
    };
    const QStringList y{QStringLiteral("y")};
    // The expected bodies are left empty, as this test compares nothing but list sizes.
    const QList<Case> cases{
        {day(dayB, {}), y, true},
        {all(), y, true},
        {pinned(), y, true},
        {tag(QStringLiteral("y"), {}), y, false},
        {{"no tag", [](DayViewModel &m) { m.loadMemosNoTag(); }, {}}, {}, false},
        {{"search", [](DayViewModel &m) { m.loadSearchResults({result(dayB, 1)}, QStringLiteral("fresh")); }, {}}, y,
         false},
    };
    for (const Case &c : cases) {
        for (const bool external : {false, true}) {
            SCOPED_TRACE(std::string(c.load.name) + (external ? ", outside write" : ", window active"));
            // Each case adds a memo, so it gets its own root and index to begin with exactly one;
            // the queues and the clock are still the fixture's.
            const TempRoot otherRoot;
            const DiskPaths otherPaths(otherRoot.path());
            SearchIndex otherIndex(otherPaths);
            const auto putMemo = [&](int seqNumber, const QString &body) {
                Memo memo = StorageTestKit::memo(seqNumber, body);
                // Pinned and with the tags of the case, so that the same memo fits the pinned, tag
                // and no-tag timelines alike.
                memo.pinned = true;
                memo.tags = c.tags;
                StorageTestKit::put(otherRoot, dayB, memo);
            };
            putMemo(1, QStringLiteral("fresh original"));
            DayViewModel viewModel(DayStore(otherPaths), &otherIndex, {background, saveQueue, clock.clock()});
            c.load.start(viewModel);
            settle();
            ASSERT_EQ(viewModel.allMemos().size(), 1);

            // Another writer adds a memo every one of these timelines includes.
            putMemo(2, QStringLiteral("fresh added"));
            // The added memo was written past the index, so the index is dropped for a repeated
            // load to find it.
            otherIndex.rebuildIndex();
            viewModel.refreshCurrentTimeline(external);
            settle();
            // The condition is the whole of "external or repeatedWhenActive": a tag timeline stays
            // at 1 memo when the window becomes active and grows to 2 after an outside write,
            // while a day grows to 2 both times.
            EXPECT_EQ(viewModel.allMemos().size(), external || c.repeatedWhenActive ? 2 : 1);
        }
    }
}

TEST_F(TimelineTest, TheOnThisDayFlagUsesTheDayWhenTheCountRuns)
{
    put(QDate(2024, 3, 14), 1, QStringLiteral("a year ago"));
    // The count is requested a minute before midnight and runs a minute after it. The memo matches
    // the new day, so the flag is set only if the day is taken when the work runs.
    clock.set(QDateTime(QDate(2025, 3, 13), QTime(23, 59)));
    model->refreshOnThisDayFlag();
    clock.set(QDateTime(today, QTime(0, 1)));
    settle();
    EXPECT_TRUE(model->hasOnThisDay());

    // The same for the load, from the other side: it is started on the day after and runs on the
    // matching day.
    clock.set(QDateTime(QDate(2025, 3, 15), QTime(0, 1)));
    model->loadOnThisDay();
    clock.set(QDateTime(today, QTime(12, 0)));
    settle();
    EXPECT_EQ(bodies(model->allMemos()), QStringList{"a year ago"});
}

// A quit before the search index is loaded: the load each query starts stops at once, and
// the query answers nothing, neither a timeline nor the on-this-day flag.
TEST_F(TimelineTest, QueriesAQuitStoppedAnswerNothing)
{
    // Same month and day as today, one year back, so the flag has something to find.
    put(QDate(2024, 3, 14), 1, QStringLiteral("a year ago"));
    const ProcessStopGuard quits;
    ProcessStop::shared().request();
    const struct {
        const char *name;
        std::function<void()> start;
    } queries[] = {
        {"all memos", [this] { model->loadAllMemos(); }},
        {"a tag", [this] { model->loadMemosWithTag(QStringLiteral("x")); }},
        {"the pinned memos", [this] { model->loadPinnedMemos(); }},
        {"the on-this-day flag", [this] { model->refreshOnThisDayFlag(); }},
    };
    // The queries run one after another on the same model, so a memo or flag that got through
    // would still be there for the checks.
    for (const auto &query : queries) {
        query.start();
        settle();
        EXPECT_TRUE(model->allMemos().isEmpty()) << query.name;
        EXPECT_FALSE(model->hasOnThisDay()) << query.name;
    }
}

TEST_F(TimelineTest, AViewModelThatIsGoneAppliesNothing)
{
    model->loadAllMemos();
    model->refreshOnThisDayFlag();
    // Lets the timeline load past its barrier but not its read, so that read is still waiting when
    // the model is destroyed and settle() runs it afterwards.
    saveQueue->runAll();
    model.reset();
    settle(); // must neither crash nor touch the released object
    SUCCEED();
}
