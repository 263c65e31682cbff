/*
 * Runs DayFeedController without a feed view and checks what it reports: rows, card inputs,
 * selection texts, scroll requests, exports and splices. Most tests put memos on disk, build a
 * controller, load a timeline into the view model, and read the rows back through the controller.
 * Loading and writing finish later, so settleFeed() comes between a change and the checks on its
 * result. Delays pass when a test advances the fixture's timers, and an export waits in its own
 * queue until the test runs it. The controller mostly reads the shared model, so a test may change
 * the model directly and expect the controller to follow.
 */
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "DayFeedFixture.h"
#include "Editor/DayFeed/DayFeedRows.h"
#include "support/ScriptedSaveFileChooser.h"

#include <QIODevice>
#include <QSignalSpy>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Alignment = FeedScrollTargets::Alignment;

// Five and six memos are the two sides of the threshold, so moving it by one in either direction
// fails a case.
TEST_F(DayFeedTest, ShowsJumpButtonsFromSixMemosOn)
{
    for (const auto &[count, shows] : {std::pair{5, false}, std::pair{6, true}}) {
        // Each pass has its own root, store and model. With a shared root the second pass would
        // also find the first pass's files.
        TempRoot otherRoot;
        DayStore store{DiskPaths(otherRoot.path()), clock.clock()};
        for (int i = 1; i <= count; ++i)
            StorageTestKit::put(otherRoot, today, StorageTestKit::memo(i, QStringLiteral("m")));
        DayViewModel otherModel(store, nullptr, DayViewModel::Environment{background, saveQueue, clock.clock()});
        auto feedSetup = setup();
        // Points the controller at this pass's model. The model is declared before the controller
        // and so outlives it when the pass ends.
        feedSetup.model = &otherModel;
        DayFeedController feed(feedSetup);
        otherModel.loadAllMemos();
        settleFeed();
        EXPECT_EQ(feed.rowCount(), count);
        EXPECT_EQ(feed.showsJumpButtons(), shows) << count;
    }
}

TEST_F(DayFeedTest, NumbersCardsDownFromTheTimelineOrUpFromOne)
{
    // More than two pages of memos, so that numbering by the whole timeline and numbering by the
    // 50 loaded rows give different results.
    putMany(120);
    DisplayConfig display;
    auto feedSetup = setup();
    // Captures display by reference, so the change made further down reaches the same controller
    // at its next cardInputs() call.
    feedSetup.displayConfig = [&display] { return display; };
    DayFeedController feed(feedSetup);
    loadAll();
    ASSERT_EQ(feed.rowCount(), 50);
    // Counting down starts from all 120 memos, not from the 50 rows shown: row 0 gets 120 and row
    // 49 gets 120 - 49 = 71.
    EXPECT_EQ(feed.cardInputs(0).seriesNumber, 120);
    EXPECT_EQ(feed.cardInputs(49).seriesNumber, 71);
    display.seriesNumberAscending = true;
    EXPECT_EQ(feed.cardInputs(0).seriesNumber, 1);
    // Counting up depends on the row alone, row + 1, so the last loaded row gets 50.
    EXPECT_EQ(feed.cardInputs(49).seriesNumber, 50);
}

TEST_F(DayFeedTest, HandsCardsTheAiAndSpeechSettingsOnlyWhenConfigured)
{
    put(today, 1, QStringLiteral("a"));
    DayFeedController feed(setup());
    loadAll();
    // The AI settings need both the beautify feature and a key: the first case lacks the key, the
    // last has the feature off. The speech settings follow their key alone, as the last case shows
    // with beautify off.
    const struct {
        bool beautify;
        const char *aiKey;
        const char *ttsKey;
        bool hasAi;
        bool hasTts;
    } cases[] = {
        {true, "", "", false, false},
        {true, "k", "", true, false},
        {false, "k", "t", false, true},
    };
    for (const auto &c : cases) {
        AIConfig ai = AIConfig::defaultConfig();
        ai.features.beautify = c.beautify;
        ai.apiKey = QString::fromUtf8(c.aiKey);
        model->setAiConfig(ai);
        TTSConfig tts = TTSConfig::defaultConfig();
        tts.apiKey = QString::fromUtf8(c.ttsKey);
        model->setTtsConfig(tts);
        // Asked for again in each pass, because the inputs are a snapshot of the settings at the
        // time of the call.
        const MemoCardInputs inputs = feed.cardInputs(0);
        EXPECT_EQ(inputs.aiConfig.has_value(), c.hasAi) << c.aiKey << c.beautify;
        EXPECT_EQ(inputs.ttsConfig.has_value(), c.hasTts) << c.ttsKey;
    }
}

TEST_F(DayFeedTest, TagClickLoadsTheTagAndAsksTheSidebarToSelectIt)
{
    Memo memo = StorageTestKit::memo(1, QStringLiteral("咖啡 #旅行"));
    memo.tags = {QStringLiteral("旅行")};
    put(today, memo);
    DayFeedController feed(setup());
    loadAll();
    QObject context;
    QVariantList selected;
    NotificationCenter::shared().observe(NotificationNames::selectSidebarTag, &context,
                                         [&](const Notification &note) { selected.append(note.object); });

    feed.cardInputs(0).callbacks.onTagClick(QStringLiteral("旅行"));
    settleFeed();
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::filtered);
    EXPECT_EQ(model->currentFilterTag(), QStringLiteral("旅行"));
    // Compares the whole list, so a notification posted twice fails as surely as a missing one.
    EXPECT_EQ(selected, QVariantList{QStringLiteral("旅行")});
}

// Cards offer their history only when the feed can show it.
TEST_F(DayFeedTest, OffersHistoryOnlyWithAVersionSheet)
{
    put(today, 1, QStringLiteral("a"));
    auto withSheet = setup();
    withSheet.offersHistory = true;
    // Both controllers share one model and differ in offersHistory alone, so that flag accounts
    // for the difference in their callbacks.
    DayFeedController plain(setup());
    DayFeedController offering(withSheet);
    loadAll();
    // An unset callback is how a card learns that there is no history to offer; it converts to
    // false.
    EXPECT_FALSE(plain.cardInputs(0).callbacks.onShowHistory);
    QSignalSpy requested(&offering, &DayFeedController::versionHistoryRequested);
    offering.cardInputs(0).callbacks.onShowHistory();
    ASSERT_EQ(requested.size(), 1);
    // The day is the signal's second argument.
    EXPECT_EQ(requested.at(0).at(1).toDate(), today);
}

// Keys of memos that left the list stay picked but are never counted or acted on, so
// the question asks about exactly the memos deleted.
TEST_F(DayFeedTest, CountsAndActsOnlyOnDisplayedSelectedMemos)
{
    for (int i = 1; i <= 3; ++i)
        put(today, i, QStringLiteral("m%1").arg(i));
    DayFeedController feed(setup());
    loadAll();
    feed.batch().begin();
    EXPECT_EQ(feed.selectedCountText(), QStringLiteral("已选 0 条"));
    // Nothing picked out of three rows must not count as everything picked.
    EXPECT_FALSE(feed.isAllSelected());

    feed.toggleSelection(feed.rowKey(0));
    feed.toggleSelection(feed.rowKey(1));
    // A key for a day 40 days back, which has no row here. Three keys have now been toggled, yet
    // the count and the question below say 2.
    feed.toggleSelection(key(today.addDays(-40), 9));
    EXPECT_EQ(feed.selectedCount(), 2);
    EXPECT_EQ(feed.deleteQuestion(), QStringLiteral("删除选中的 2 条记录？（进入回收站，可撤销）"));
    EXPECT_FALSE(feed.isAllSelected());

    // Two of the three rows are picked, so this selects the rest instead of clearing.
    feed.toggleSelectAll();
    EXPECT_TRUE(feed.isAllSelected());
    EXPECT_EQ(feed.selectedCountText(), QStringLiteral("已选 3 条"));
    // Three keys and not four: selecting all replaces the picked keys with those of the shown
    // rows, which drops the key without a row.
    EXPECT_EQ(feed.batch().keyCount(), 3);
    // With every row picked, the same call clears the selection.
    feed.toggleSelectAll();
    EXPECT_EQ(feed.batch().keyCount(), 0);

    feed.toggleSelection(feed.rowKey(2));
    feed.toggleSelection(feed.rowKey(2));
    EXPECT_FALSE(feed.batch().isSelected(feed.rowKey(2)));
}

TEST_F(DayFeedTest, SelectAllInThePagedTimelinePicksOnlyTheShownMemos)
{
    // Ten memos more than the first page holds, so the shown rows and the whole timeline differ.
    putMany(60);
    DayFeedController feed(setup());
    loadAll();
    feed.batch().begin();
    feed.toggleSelectAll();
    EXPECT_EQ(feed.batch().keyCount(), 50);
    // "All" is measured against the 50 shown rows, even though 10 more memos exist.
    EXPECT_TRUE(feed.isAllSelected());
}

// Selecting all picks the rows the index holds by identity, and the kept count follows the
// list when it changes underneath the selection.
TEST_F(DayFeedTest, SelectAllPicksEveryShownRowAndRecountsWhenTheListChanges)
{
    putMany(60);
    DayFeedController feed(setup());
    loadAll();
    feed.batch().begin();
    feed.toggleSelectAll();
    // Builds each identity from the entry's day and number instead of asking rowKey(), so the
    // picked keys are checked against something other than the index they came from.
    for (int row = 0; row < feed.rowCount(); ++row)
        EXPECT_TRUE(
            feed.batch().isSelected(DayFeedRows::rowIdentity(feed.entry(row).date, feed.entry(row).memo->seqNumber)))
            << row;
    EXPECT_EQ(feed.selectedCount(), 50);

    // Adds the remaining 10 rows under an existing selection of 50. The count stays 50, but 50 of
    // 60 is no longer all, so the next toggleSelectAll() selects the new rows instead of clearing.
    model->loadMoreDisplayMemos();
    settleFeed();
    ASSERT_EQ(feed.rowCount(), 60);
    EXPECT_EQ(feed.selectedCount(), 50);
    EXPECT_FALSE(feed.isAllSelected());
    feed.toggleSelectAll();
    EXPECT_EQ(feed.selectedCountText(), QStringLiteral("已选 60 条"));
}

TEST_F(DayFeedTest, DeletesTheSelectionInOneUndoableMoveAndLeavesBatchSelection)
{
    for (int i = 1; i <= 3; ++i)
        put(today, i, QStringLiteral("m%1").arg(i));
    DayFeedController feed(setup());
    loadAll();
    feed.batch().begin();
    feed.toggleSelection(feed.rowKey(0));
    feed.toggleSelection(feed.rowKey(2));
    // Read the numbers before deleting: afterwards the rows close up and these positions mean
    // other memos.
    const int first = feed.entry(0).memo->seqNumber;
    const int last = feed.entry(2).memo->seqNumber;

    feed.deleteSelectedMemos();
    // Checked before settleFeed(), because batch selection ends with the call itself and does not
    // wait for the files to move.
    EXPECT_FALSE(feed.batch().isSelecting());
    EXPECT_EQ(feed.batch().keyCount(), 0);
    settleFeed();
    ASSERT_TRUE(model->pendingUndoDelete().has_value());
    EXPECT_EQ(model->pendingUndoDelete()->label, QStringLiteral("已删除 2 条"));
    // Both memos share one pending undo, so a single undo covers the whole selection.
    EXPECT_EQ(model->pendingUndoDelete()->entries.size(), 2);
    EXPECT_FALSE(onDisk(today, first).has_value());
    EXPECT_FALSE(onDisk(today, last).has_value());
    EXPECT_EQ(feed.rowCount(), 1);
}

// A page writer that records what it was given and writes a marker, or fails.
struct RecordingPageWriter {
    // Shared, because the returned function may be copied and run after writer() returns; every
    // copy fills the list the test reads.
    std::shared_ptr<QList<MemoEntry>> written = std::make_shared<QList<MemoEntry>>();
    // Copied when writer() is called, so set it before handing the writer to feedWith(). A later
    // change has no effect on that controller.
    bool fails = false;

    DayFeedSeams::HtmlPageWriter writer() const
    {
        return [written = written, fails = fails](QIODevice &out, const QList<MemoEntry> &memos,
                                                  const AttachmentManager &, const QDateTime &) {
            *written = memos;
            // Written even when the result is failure, so a failed export leaves partial output
            // that has to be dropped.
            out.write("<html>page</html>");
            return !fails;
        };
    }
};

// Three memos over two days, in an order where the feed and the exported page disagree, plus a
// scripted save panel and a separate target folder.
class DayFeedExportTest : public DayFeedTest {
protected:
    DayFeedExportTest()
    {
        // Fixes the clock, from which the proposed file name is made: 2026-05-26 15:30:12 becomes
        // 2026-05-26_153012.html.
        now = QDateTime(QDate(2026, 5, 26), QTime(15, 30, 12));
        // The 25 May memo is pinned, so it shows before the two of 26 May.
        Memo pinned = StorageTestKit::memo(1, QStringLiteral("25 May"));
        pinned.pinned = true;
        put(QDate(2026, 5, 25), pinned);
        put(QDate(2026, 5, 26), 1, QStringLiteral("26 May early"), QStringLiteral("08:00"));
        put(QDate(2026, 5, 26), 2, QStringLiteral("26 May late"), QStringLiteral("20:00"));
    }

    // Returns a loaded controller in batch selection with every row picked. Loading comes first,
    // since the row count and the keys come from the loaded rows.
    std::unique_ptr<DayFeedController> feedWith(const RecordingPageWriter &pages)
    {
        auto feedSetup = setup();
        feedSetup.htmlWriter = pages.writer();
        auto feed = std::make_unique<DayFeedController>(feedSetup);
        loadAll();
        feed->batch().begin();
        for (int row = 0; row < feed->rowCount(); ++row)
            feed->toggleSelection(feed->rowKey(row));
        return feed;
    }

    // Runs the queued export, then handles events twice: the first pass delivers what the export
    // posted back, the second what that delivery may have posted in turn.
    void finishExport()
    {
        exportQueue->runAll();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Gives back the answer set by the test and records the requests made and the files reported
    // as saved.
    ScriptedSaveFileChooser chooser;
    TempRoot target;
};

TEST_F(DayFeedExportTest, WritesNewestDayFirstUnderTheChosenNameAndLeavesBatchSelection)
{
    RecordingPageWriter pages;
    auto feed = feedWith(pages);
    // Collected in feed order, with the pinned 25 May memo first. The page written below goes by
    // day, newest first, so that memo moves to the end.
    ASSERT_EQ(bodies(feed->collectSelectedMemos()),
              (QStringList{QStringLiteral("25 May"), QStringLiteral("26 May late"), QStringLiteral("26 May early")}));
    const QString path = QDir(target.path()).filePath(QStringLiteral("a.html"));
    // Differs from the proposed name, so the success message shows that the chosen name is the one
    // used.
    chooser.answer = path;

    feed->exportSelectedMemos(nullptr, chooser);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].proposedName, QStringLiteral("2026-05-26_153012.html"));
    EXPECT_EQ(chooser.requests[0].defaultSuffix, QStringLiteral("html"));
    finishExport();

    EXPECT_EQ(bodies(*pages.written),
              (QStringList{QStringLiteral("26 May late"), QStringLiteral("26 May early"), QStringLiteral("25 May")}));
    EXPECT_EQ(FileKit::readFile(path, ReadLimits::memoText), QByteArray("<html>page</html>"));
    EXPECT_EQ(model->lastSuccess(), QStringLiteral("已导出 3 条到 a.html"));
    EXPECT_EQ(chooser.saved(), std::vector<QString>{path});
    EXPECT_FALSE(feed->batch().isSelecting());
}

TEST_F(DayFeedExportTest, AFailedWriteLeavesNoFileAndKeepsBatchSelection)
{
    RecordingPageWriter pages;
    // Has to come before feedWith(), which takes its copy of this flag through writer().
    pages.fails = true;
    auto feed = feedWith(pages);
    const QString path = QDir(target.path()).filePath(QStringLiteral("a.html"));
    chooser.answer = path;

    feed->exportSelectedMemos(nullptr, chooser);
    finishExport();
    ASSERT_TRUE(model->lastError().has_value());
    EXPECT_TRUE(model->lastError()->startsWith(QStringLiteral("导出失败："))) << model->lastError()->toStdString();
    // The writer put bytes out before it failed, so this also shows that no partial page is left
    // under the chosen name.
    EXPECT_FALSE(FileKit::exists(path));
    EXPECT_TRUE(chooser.saved().empty());
    // The selection is kept after a failure, so the same three memos can be exported again without
    // picking them anew.
    EXPECT_TRUE(feed->batch().isSelecting());
    EXPECT_EQ(feed->selectedCount(), 3);
}

TEST_F(DayFeedExportTest, ACancelledPanelChangesNothing)
{
    RecordingPageWriter pages;
    auto feed = feedWith(pages);
    // No path stands for a panel closed without a choice.
    chooser.answer = std::nullopt;
    feed->exportSelectedMemos(nullptr, chooser);
    finishExport();
    EXPECT_EQ(exportQueue->pending(), 0);
    // The queue has been run by now, so an export started despite the cancel would have filled
    // this list.
    EXPECT_TRUE(pages.written->isEmpty());
    EXPECT_TRUE(feed->batch().isSelecting());
    EXPECT_FALSE(model->lastSuccess().has_value());
}

TEST_F(DayFeedTest, AnExternalTargetIsCentredThenTopAlignedAndClearedAfterTwoSeconds)
{
    for (int i = 1; i <= 8; ++i)
        put(today, i, QStringLiteral("m%1").arg(i));
    DayFeedController feed(setup());
    loadAll();
    QSignalSpy scrolls(&feed, &DayFeedController::scrollToRowRequested);
    QSignalSpy focus(&feed, &DayFeedController::focusComposerRequested);
    const QString target = feed.rowKey(5);

    feed.scrollTargets().setExternalTargetKey(target);
    // One millisecond short of the 120 ms delay. The next step reaches it, and the advance by 0 ms
    // lets the follow-up scroll, due at once, run as well.
    timers.advance(119ms);
    EXPECT_EQ(scrolls.size(), 0);
    timers.advance(1ms);
    timers.advance(0ms);
    ASSERT_EQ(scrolls.size(), 2);
    const QVariant glide = QVariant::fromValue(FeedScrollTargets::Motion::glide);
    // Two requests for the same row, centred first and then aligned to the top; their order
    // matters.
    EXPECT_EQ(scrolls.at(0), (QVariantList{5, QVariant::fromValue(Alignment::center), glide}));
    EXPECT_EQ(scrolls.at(1), (QVariantList{5, QVariant::fromValue(Alignment::top), glide}));
    EXPECT_EQ(focus.size(), 1);
    // The target also becomes the newly inserted key, which a timer clears 2000 ms later.
    EXPECT_EQ(feed.scrollTargets().newlyInsertedKey(), target);
    timers.advance(2000ms);
    EXPECT_FALSE(feed.scrollTargets().newlyInsertedKey().has_value());
}

TEST_F(DayFeedTest, AnExternalTargetsTimerSparesANewerKey)
{
    for (int i = 1; i <= 3; ++i)
        put(today, i, QStringLiteral("m%1").arg(i));
    DayFeedController feed(setup());
    loadAll();
    feed.scrollTargets().setExternalTargetKey(feed.rowKey(0));
    // The scroll happens here and starts the two-second hold on row 0's key.
    timers.advance(120ms);
    timers.advance(1000ms);
    const QString newer = feed.rowKey(2);
    feed.scrollTargets().setNewlyInsertedKey(newer);
    // 1000 + 1500 = 2500 ms, past the 2000 ms hold. The old timer has fired, found a key other
    // than its own and left it alone.
    timers.advance(1500ms);
    EXPECT_EQ(feed.scrollTargets().newlyInsertedKey(), newer);
}

// The last displayed row, not the last of the timeline, which pinning may show first.
TEST_F(DayFeedTest, JumpToBottomShowsEveryMemoAndEndsAtTheLastDisplayedRow)
{
    // Memo 299 is last in the timeline but pinned, so it shows at row 0. Scrolling to the
    // timeline's last memo would therefore lead to the top.
    putMany(300, {299});
    DayFeedController feed(setup());
    loadAll();
    ASSERT_EQ(feed.rowCount(), 50);
    QSignalSpy scrolls(&feed, &DayFeedController::scrollToRowRequested);

    feed.jumpToBottom();
    settleFeed();
    timers.advance(100ms);
    // The jump first grows the list from 50 rows to 300; row 299 does not exist before that.
    ASSERT_EQ(feed.rowCount(), 300);
    ASSERT_EQ(scrolls.size(), 1);
    EXPECT_EQ(scrolls.at(0), (QVariantList{299, QVariant::fromValue(Alignment::bottom),
                                           QVariant::fromValue(FeedScrollTargets::Motion::jumpToBottom)}));
    EXPECT_EQ(feed.entry(0).memo->body, QStringLiteral("memo 299"));
    EXPECT_EQ(model->allMemos().last().memo->body, QStringLiteral("memo 299"));
}

// A day picked elsewhere while the feed was hidden survives its return.
TEST_F(DayFeedTest, LoadsAllMemosOnlyAtTheFirstShowing)
{
    put(today, 1, QStringLiteral("a"));
    DayFeedController feed(setup());
    feed.feedShown();
    settleFeed();
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::all);
    feed.feedHidden();
    // Changes the timeline while the feed is hidden. A second load of all memos at the next
    // feedShown() would throw this day away.
    model->loadDay(today.addDays(-3));
    settleFeed();
    feed.feedShown();
    settleFeed();
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::day);
    EXPECT_TRUE(feed.scrollActivity().isWatching());
}

TEST_F(DayFeedTest, ARestoredVersionLeavesTheFeedOnAllMemos)
{
    put(today, 1, QStringLiteral("a"));
    DayFeedController feed(setup());
    // Moves the selected date to the restored day while the timeline still shows all memos.
    feed.versionRestored(today.addDays(-2));
    settleFeed();
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::all);
    EXPECT_EQ(model->selectedDate(), today.addDays(-2));
}

// A card's change made from the memo as it showed it before a version was restored (a sheet
// the card opened keeps that copy) is checked against that copy: the restored memo, here
// hidden, stays as it is and the refusal is told.
TEST_F(DayFeedTest, ACardsChangeFromTheMemoBeforeARestoreWritesNothingOverIt)
{
    // Each change gets a memo of its own, number 1 for the tags and number 2 for the pin, so the
    // first pass leaves nothing behind for the second.
    const struct {
        const char *what;
        std::function<void(const MemoCardInputs &)> change;
    } changes[] = {{"tags",
                    [](const MemoCardInputs &card) {
                        Memo tagged = card.memo;
                        tagged.tags = {QStringLiteral("旅行")};
                        card.callbacks.onUpdate(tagged);
                    }},
                   {"pin", [](const MemoCardInputs &card) { card.callbacks.onTogglePin(); }}};
    put(today, 1, QStringLiteral("新版"));
    put(today, 2, QStringLiteral("新版"));
    int seqNumber = 0;
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        ++seqNumber;
        DayFeedController feed(setup());
        loadAll();
        // Looks the row up by number, because the feed's order need not follow the numbers.
        int row = 0;
        while (row < feed.rowCount() && feed.entry(row).memo->seqNumber != seqNumber)
            ++row;
        ASSERT_LT(row, feed.rowCount());
        // Taken before the restore, so both the memo and the callbacks still hold the old copy.
        // Asking again after the restore would give the restored memo, and nothing would be
        // refused.
        const MemoCardInputs card = feed.cardInputs(row);
        Memo restored = card.memo;
        restored.body = QStringLiteral("旧版");
        restored.tags = {QStringLiteral("_hidden")};
        dayStore.commitMemo(restored, today, card.memo);
        // The restore is written straight to the store, so the index and the feed have to be told
        // before the list shows it.
        index.indexMemo(*onDisk(today, seqNumber), today);
        feed.versionRestored(today);
        settleFeed();
        ASSERT_EQ(shown(seqNumber).body, QStringLiteral("旧版"));

        // Cleared so that an error found at the end comes from the card's change and from nothing
        // earlier.
        model->setLastError(std::nullopt);
        change.change(card);
        settleFeed();
        const std::optional<Memo> written = onDisk(today, seqNumber);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->body, QStringLiteral("旧版"));
        EXPECT_EQ(written->tags, QStringList{QStringLiteral("_hidden")});
        EXPECT_FALSE(written->pinned);
        // The shown memo is checked as well as the file, since a refused change must not linger in
        // the list either.
        EXPECT_EQ(shown(seqNumber).body, QStringLiteral("旧版"));
        EXPECT_EQ(shown(seqNumber).tags, QStringList{QStringLiteral("_hidden")});
        EXPECT_TRUE(model->lastError().has_value());
    }
}

TEST_F(DayFeedTest, LeavingBrowseModeEndsBatchSelectionAndFocusesTheComposer)
{
    for (int i = 1; i <= 2; ++i)
        put(today, i, QStringLiteral("m%1").arg(i));
    DayFeedController feed(setup());
    loadAll();
    // Starts in focus writing to show that entering browse mode ends it; the two modes do not
    // overlap.
    feed.setFocusWritingMode(true);
    feed.toggleBrowseMode();
    EXPECT_TRUE(feed.isBrowseMode());
    EXPECT_FALSE(feed.isFocusWritingMode());
    feed.toggleBatchSelecting();
    feed.toggleSelection(feed.rowKey(0));
    // Created after browse mode was entered, so the single request counted below belongs to
    // leaving it.
    QSignalSpy focus(&feed, &DayFeedController::focusComposerRequested);

    feed.toggleBrowseMode();
    EXPECT_FALSE(feed.isBrowseMode());
    EXPECT_FALSE(feed.batch().isSelecting());
    EXPECT_EQ(feed.batch().keyCount(), 0);
    EXPECT_EQ(focus.size(), 1);
}

// The empty state follows the loaded list alone: it shows before the first timeline is in
// and gives way once memos arrive; a reload of all memos keeps the rows it replaces
// meanwhile, while a tag's timeline starts from an empty list.
TEST_F(DayFeedTest, TheEmptyStateFollowsTheLoadedListAlone)
{
    put(today, 1, QStringLiteral("a"));
    DayFeedController feed(setup());
    model->loadAllMemos();
    EXPECT_TRUE(feed.showsEmptyState()) << "nothing is loaded yet";
    settleFeed();
    ASSERT_EQ(feed.rowCount(), 1);
    EXPECT_FALSE(feed.showsEmptyState());

    // A second load of the same timeline, checked before it settles, when the old row must still
    // be there.
    model->loadAllMemos();
    EXPECT_FALSE(feed.showsEmptyState()) << "the memo shown stays while all memos load again";
    settleFeed();
    EXPECT_FALSE(feed.showsEmptyState());

    // No memo carries this tag, so the list is empty both while the load runs and after it.
    model->loadMemosWithTag(QStringLiteral("none"));
    EXPECT_TRUE(feed.showsEmptyState());
    settleFeed();
    EXPECT_TRUE(feed.showsEmptyState());
}

TEST_F(DayFeedTest, SummarisesSearchResults)
{
    DayFeedController feed(setup());
    // An empty result still keeps its query, which the title needs, and counts as a search's empty
    // state rather than the plain one.
    model->loadSearchResults({}, QStringLiteral("咖啡"));
    settleFeed();
    EXPECT_EQ(feed.searchSummaryTitle(), QStringLiteral("搜索「咖啡」"));
    EXPECT_EQ(feed.searchCountText(), QStringLiteral("0 条"));
    EXPECT_TRUE(feed.showsEmptyState());
    EXPECT_TRUE(feed.isSearchEmptyState());
}

// A memo written or edited, or a page more, changes the rows in place: the controller hands
// the splices on and its index follows them; a memo changing its pin group or a new timeline
// changes the rows whole. Either way the index agrees with the rows.
TEST_F(DayFeedTest, HandsChangesInPlaceOnAsSplicesAndKeepsTheIndexRight)
{
    putMany(60, {5});
    DayFeedController feed(setup());
    loadAll();
    ASSERT_EQ(feed.rowCount(), 50);
    // Returns a copy, so a case edits its own memo and leaves the one held by the list untouched
    // until updateMemo().
    const auto memoAt = [&feed](int row) { return Memo(*feed.entry(row).memo); };
    // A splice reads as position, rows removed, rows inserted: {50, 0, 10} appends rows 50 to 59,
    // and {3, 1, 1} replaces row 3. No splices means the rows changed whole. The cases run in
    // order on one feed, so each starts from the rows the one before left.
    const struct {
        const char *name;
        std::function<void()> change;
        std::optional<ListSplices> splices;
    } cases[] = {
        {"a page more", [&] { model->loadMoreDisplayMemos(); }, ListSplices{{50, 0, 10}}},
        // The new memo comes first after the pinned one.
        {"a memo written",
         [&] {
             DayViewModel::CompleteMemo content;
             content.body = QStringLiteral("new");
             content.date = today;
             model->createCompleteMemo(content);
         },
         ListSplices{{1, 0, 1}}},
        {"a memo edited",
         [&] {
             Memo memo = memoAt(3);
             memo.body = QStringLiteral("edited");
             model->updateMemo(memo, feed.entry(3).date);
         },
         ListSplices{{3, 1, 1}}},
        {"an edit of the pinned memo",
         [&] {
             Memo memo = memoAt(0);
             memo.body = QStringLiteral("still pinned");
             model->updateMemo(memo, feed.entry(0).date);
         },
         ListSplices{{0, 1, 1}}},
        {"a memo pinned", [&] { model->togglePin(memoAt(4), feed.entry(4).date); }, std::nullopt},
        {"another day", [&] { model->loadDay(today.addDays(-1)); }, std::nullopt},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.name);
        example.change();
        settleFeed();
        // An edit lands twice, in memory and once written; both may come in one burst.
        ASSERT_EQ(feed.rowSplices().has_value(), example.splices.has_value());
        if (example.splices) {
            // Without this, an empty list of splices would pass the loop below unchecked.
            EXPECT_FALSE(feed.rowSplices()->isEmpty());
            for (const ListSplice &splice : *feed.rowSplices())
                EXPECT_TRUE(example.splices->contains(splice)) << splice.position;
        }
        QList<MemoEntry> rows;
        for (int row = 0; row < feed.rowCount(); ++row)
            rows.append(feed.entry(row));
        // A second index built afresh from the current rows; the controller's own, updated step by
        // step through the splices, must match it after each case.
        FeedRowIndex built;
        built.rebuild(rows);
        ASSERT_EQ(feed.rowIndex().count(), rows.size());
        for (int row = 0; row < rows.size(); ++row)
            EXPECT_EQ(feed.rowIndex().rowOfKey(feed.rowKey(row)), row);
        EXPECT_EQ(feed.rowIndex().identities(), built.identities());
    }
}

} // namespace
