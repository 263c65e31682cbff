/*
 * Drives the trash browser model without a window: search, sorting, grouping, date range,
 * selection, restoring and deletion. Each fixture test first trashes notes through the real view
 * model and then builds a browser on it. Without a listing queue the browser's lists can be read
 * right after a setter, but restores and deletions need settle() before their outcome is checked.
 * Deletions take two steps, a request that prepares the question and a confirmation that runs it.
 */
#include "TrashBrowserFixture.h"
#include "support/HeldExecutor.h"

#include <QSignalSpy>

namespace {

using SearchMode = TrashBrowserModel::SearchMode;
using SortOrder = TrashBrowserModel::SortOrder;

class TrashBrowserModelTest : public TrashBrowserTest {};

// With a queue of its own the listing is made off the calling thread: the trash shows as
// loading, and a search shows the listing before it, until the queue answers; only the
// newest query's answer is taken.
TEST_F(TrashBrowserModelTest, AQueueMakesTheListingOffTheCallingThread)
{
    trash({{today, QStringLiteral("a"), {QStringLiteral("work")}},
           {today, QStringLiteral("b"), {QStringLiteral("home")}}});
    // The queue holds its jobs until runAll(), which lets the test look at the state in between.
    auto queue = std::make_shared<HeldExecutor>();
    auto queued = setup();
    queued.listing = queue;
    TrashBrowserModel browser(queued);
    EXPECT_EQ(browser.content(), TrashBrowserModel::Content::loading);
    queue->runAll();
    // Running the jobs is not enough: the answer reaches the browser through the event loop of
    // this thread.
    QCoreApplication::processEvents();
    ASSERT_EQ(browser.filteredEntries().size(), 2);

    // The spy starts after the first listing, so it counts the searches alone.
    QSignalSpy listed(&browser, &TrashBrowserModel::listingChanged);
    browser.setSearchText(QStringLiteral("w"));
    browser.setSearchText(QStringLiteral("wo"));
    EXPECT_EQ(browser.filteredEntries().size(), 2) << "the listing before, until the queue answers";
    queue->runAll();
    QCoreApplication::processEvents();
    // Two searches were queued but one change is announced: the answer for "w" is out of date and
    // dropped, and the one for "wo" finds the tag "work".
    EXPECT_EQ(listed.size(), 1);
    EXPECT_EQ(bodiesOf(browser.filteredEntries()), QStringList{QStringLiteral("a")});
}

TEST_F(TrashBrowserModelTest, SearchLooksAtTagsOrAlsoAtTheBody)
{
    trash({{today, QStringLiteral("a"), {QStringLiteral("homework/notes")}},
           {today, QStringLiteral("b"), {QStringLiteral("WORK")}},
           {today, QStringLiteral("Back to work"), {QStringLiteral("idea")}},
           {today, QStringLiteral("nospace"), {QStringLiteral("two words")}},
           {today, QStringLiteral("c"), {}}});
    TrashBrowserModel browser(setup());

    struct Case {
        QString query;
        SearchMode mode;
        QStringList bodies;
    };
    // Matching ignores case and finds text inside a word, so "Work" hits "homework/notes". The
    // query is taken as typed: a single blank is searched for, in the body "Back to work" and in
    // the tag "two words", and "#idea" does not find the tag "idea". An empty query lists
    // everything.
    const QList<Case> cases{
        {QStringLiteral("Work"), SearchMode::tagOnly, {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("Work"),
         SearchMode::fullText,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Back to work")}},
        {QStringLiteral(" "), SearchMode::fullText, {QStringLiteral("Back to work"), QStringLiteral("nospace")}},
        {QStringLiteral("#idea"), SearchMode::fullText, {}},
        {QString(),
         SearchMode::tagOnly,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Back to work"), QStringLiteral("nospace"),
          QStringLiteral("c")}},
    };
    for (const Case &c : cases) {
        browser.setSearchMode(c.mode);
        browser.setSearchText(c.query);
        QStringList found = bodiesOf(browser.filteredEntries());
        // Both sides are sorted because this test is about which entries are found, not their
        // order.
        found.sort();
        QStringList expected = c.bodies;
        expected.sort();
        EXPECT_EQ(found, expected) << c.query.toStdString();
    }
}

TEST_F(TrashBrowserModelTest, TagOrderUsesTheFirstVisibleTagCaseSensitively)
{
    // Tags with a leading underscore are passed over, so "import-b" sorts under "b". Entries left
    // without a visible tag come first. "B" precedes "a" by character code, and "z-a" goes by "z",
    // its first tag, not its smallest.
    trash({{today, QStringLiteral("import-b"), {QStringLiteral("_import"), QStringLiteral("b")}},
           {today, QStringLiteral("a"), {QStringLiteral("a")}},
           {today, QStringLiteral("none"), {}},
           {today, QStringLiteral("hidden"), {QStringLiteral("_x")}},
           {today, QStringLiteral("upper"), {QStringLiteral("B")}},
           {today, QStringLiteral("z-a"), {QStringLiteral("z"), QStringLiteral("a")}}});
    TrashBrowserModel browser(setup());
    browser.setSortOrder(SortOrder::tag);
    EXPECT_EQ(bodiesOf(browser.filteredEntries()),
              QStringList({QStringLiteral("none"), QStringLiteral("hidden"), QStringLiteral("upper"),
                           QStringLiteral("a"), QStringLiteral("import-b"), QStringLiteral("z-a")}));
}

// The order is the time the entry went into the trash, not the memo's time of day.
TEST_F(TrashBrowserModelTest, DeletionTimeOrderFollowsWhenEntriesWereTrashed)
{
    const QList<DayStore::TrashEntry> entries =
        trash({{QDate(2024, 6, 1), QStringLiteral("last year late"), {}, QStringLiteral("23:10")},
               {today, QStringLiteral("today early"), {}, QStringLiteral("08:00")}});
    for (const DayStore::TrashEntry &entry : entries) {
        const bool older = entry.memo.body == QStringLiteral("last year late");
        // The times of trashing run against the memos' own times: the 23:10 memo goes in at 9:00
        // and the 08:00 memo at 10:00, so sorting by the wrong time would turn the result round.
        setTrashedAt(entry, QDateTime(today, older ? QTime(9, 0) : QTime(10, 0)));
    }
    // Stamping changes the file alone; the view model has to read the trash again before a browser
    // is built on it.
    reloadTrash();
    TrashBrowserModel browser(setup());
    EXPECT_EQ(bodiesOf(browser.filteredEntries()),
              QStringList({QStringLiteral("today early"), QStringLiteral("last year late")}));
}

TEST_F(TrashBrowserModelTest, GroupsByDayNewestFirstKeepingTheOrderWithin)
{
    trash({{QDate(2024, 3, 5), QStringLiteral("first")},
           {QDate(2024, 3, 6), QStringLiteral("later day")},
           {QDate(2024, 3, 5), QStringLiteral("second")}});
    TrashBrowserModel browser(setup());
    browser.setSortOrder(SortOrder::originalDate);
    ASSERT_EQ(browser.groupedEntries().size(), 2);
    EXPECT_EQ(browser.groupedEntries().at(0).day, QDate(2024, 3, 6));
    // The expected order within the day is taken from the view model's own list, so the test does
    // not rest on how entries trashed together are ordered.
    QStringList priorOrder = bodiesOf(model->trashEntries());
    priorOrder.removeAll(QStringLiteral("later day"));
    EXPECT_EQ(bodiesOf(browser.groupedEntries().at(1).entries), priorOrder);
    EXPECT_EQ(browser.content(), TrashBrowserModel::Content::grouped);
    // No note has an "x" in its tags or body, so the listing is empty although the trash is not.
    browser.setSearchText(QStringLiteral("x"));
    EXPECT_EQ(browser.content(), TrashBrowserModel::Content::empty);
}

TEST_F(TrashBrowserModelTest, DateRangeCountsWholeDaysOfTheWholeTrash)
{
    trash({{QDate(2024, 3, 1), QStringLiteral("first day"), {QStringLiteral("a")}},
           {QDate(2024, 3, 3), QStringLiteral("last day")},
           {QDate(2024, 3, 4), QStringLiteral("after")}});
    TrashBrowserModel browser(setup());
    // The range starts as the current month up to today, counted from the fixture's fixed clock of
    // 31 May 2025.
    EXPECT_EQ(browser.rangeStart(), QDate(2025, 5, 1));
    EXPECT_EQ(browser.rangeEnd(), QDate(2025, 5, 31));

    browser.setSearchText(QStringLiteral("a")); // hides entries; the range ignores it
    struct Case {
        QDate start;
        QDate end;
        QString text;
    };
    // Both end days count: 1 to 3 March takes in two notes, and a single day works as a range. A
    // start after the end holds nothing; were the ends swapped, 5 and 1 March would cover all
    // three notes.
    const QList<Case> cases{
        {QDate(2024, 3, 1), QDate(2024, 3, 3), QStringLiteral("将删除 2 条笔记")},
        {QDate(2024, 3, 4), QDate(2024, 3, 4), QStringLiteral("将删除 1 条笔记")},
        {QDate(2024, 3, 5), QDate(2024, 3, 1), QStringLiteral("该范围内没有笔记")},
    };
    for (const Case &c : cases) {
        browser.setRange(c.start, c.end);
        EXPECT_EQ(browser.rangeCountText(), c.text);
    }
}

TEST_F(TrashBrowserModelTest, SelectAllTogglesOnlyTheListedEntries)
{
    trash({{today, QStringLiteral("one"), {QStringLiteral("x")}},
           {today, QStringLiteral("two"), {QStringLiteral("x")}},
           {today, QStringLiteral("hidden")}});
    TrashBrowserModel browser(setup());
    QString hiddenId;
    for (const DayStore::TrashEntry &entry : browser.filteredEntries()) {
        if (entry.memo.body == QStringLiteral("hidden"))
            hiddenId = entry.id();
    }
    // The entry is selected before the search hides it, so the steps below show whether a hidden
    // selection survives.
    browser.toggleSelected(hiddenId);
    browser.setSearchText(QStringLiteral("x"));
    EXPECT_FALSE(browser.allListedSelected());
    browser.toggleSelectAllListed();
    // The two listed entries join the hidden one, which makes 3. The second toggle takes away just
    // the listed two.
    EXPECT_EQ(browser.selectedIds().size(), 3);
    EXPECT_TRUE(browser.allListedSelected());
    browser.toggleSelectAllListed();
    EXPECT_EQ(browser.selectedIds(), QSet<QString>({hiddenId}));
}

TEST_F(TrashBrowserModelTest, RestoringTheSelectionIncludesEntriesTheSearchHides)
{
    trash({{today, QStringLiteral("shown"), {QStringLiteral("x")}}, {today, QStringLiteral("hidden")}});
    TrashBrowserModel browser(setup());
    for (const DayStore::TrashEntry &entry : browser.filteredEntries())
        browser.toggleSelected(entry.id());
    browser.setSearchText(QStringLiteral("x"));
    browser.restoreSelected();
    settle();
    EXPECT_TRUE(model->trashEntries().isEmpty());
    EXPECT_TRUE(browser.selectedIds().isEmpty());
    // The fixture numbers the notes of a day from 1, so both notes are back under the numbers they
    // had.
    EXPECT_TRUE(onDisk(today, 1).has_value());
    EXPECT_TRUE(onDisk(today, 2).has_value());
}

TEST_F(TrashBrowserModelTest, DeletionQuestionCountsNotesAndAttachments)
{
    trash({{today, QStringLiteral("one"), {}, QStringLiteral("09:30"), {QStringLiteral("a.png")}},
           {today,
            QStringLiteral("two"),
            {},
            QStringLiteral("09:30"),
            {QStringLiteral("b.png"), QStringLiteral("c.m4a")}},
           {today, QStringLiteral("plain")}});
    TrashBrowserModel browser(setup());
    QList<DayStore::TrashEntry> withFiles;
    DayStore::TrashEntry plain;
    // The two notes with attachments are selected and "plain" is kept aside for the single
    // deletion further down.
    for (const DayStore::TrashEntry &entry : browser.filteredEntries()) {
        if (entry.memo.body == QStringLiteral("plain"))
            plain = entry;
        else
            browser.toggleSelected(entry.id());
    }
    browser.requestDeleteSelected();
    // The attachments of the selected notes are added up, 1 + 2 = 3.
    EXPECT_EQ(browser.deleteQuestion(), QStringLiteral("将永久删除 2 条笔记（含 3 个附件），此操作不可撤销。"));
    browser.cancelDelete();
    EXPECT_EQ(browser.selectedIds().size(), 2);

    browser.toggleSelected(plain.id());
    // Three entries are selected now, but a request for one entry asks about that entry alone, and
    // with no attachments the part in brackets is left out.
    browser.requestDeleteEntry(plain);
    EXPECT_EQ(browser.deleteQuestion(), QStringLiteral("将永久删除 1 条笔记，此操作不可撤销。"));
    browser.confirmDelete();
    settle();
    EXPECT_EQ(model->trashEntries().size(), 2);
    EXPECT_EQ(browser.selectedIds().size(), 2); // only the deleted id left the selection
    // Deleting a single entry asks for no backup.
    EXPECT_TRUE(backedUpOperations.isEmpty());
}

// Emptying and deleting a date range are mass deletions: a failed backup stops them.
TEST_F(TrashBrowserModelTest, MassDeletionsNeedTheirBackup)
{
    trash({{QDate(2025, 5, 20), QStringLiteral("in range")}, {QDate(2020, 1, 1), QStringLiteral("old")}});
    TrashBrowserModel browser(setup());
    // Kept as callables so that the same two deletions run first with a failing backup and then
    // with a working one. The range is left at its default, May 2025, which holds "in range" and
    // not "old".
    const QList<std::pair<QString, std::function<void()>>> deletions{
        {QStringLiteral("清空回收站"), [&] { browser.confirmEmpty(); }},
        {QStringLiteral("按日期范围删除"),
         [&] {
             browser.requestDeleteRange();
             browser.confirmDelete();
         }},
    };
    backupFailure = QStringLiteral("磁盘已满");
    for (const auto &[operation, run] : deletions) {
        run();
        settle();
        // After a failed backup both entries are still there, and the error names the operation it
        // stopped.
        EXPECT_EQ(model->trashEntries().size(), 2) << operation.toStdString();
        EXPECT_EQ(model->lastError(), operation + QStringLiteral("前自动备份失败，已停止：磁盘已满"));
    }
    EXPECT_EQ(backedUpOperations, QStringList({QStringLiteral("清空回收站"), QStringLiteral("按日期范围删除")}));

    backupFailure.clear();
    // The range goes first this time: emptying would leave nothing to show that the range spares
    // "old".
    deletions.at(1).second();
    settle();
    EXPECT_EQ(bodiesOf(model->trashEntries()), QStringList({QStringLiteral("old")}));
    deletions.at(0).second();
    settle();
    EXPECT_TRUE(model->trashEntries().isEmpty());
}

TEST(TrashBrowserChoicesTest, LabelsRoundTripExactly)
{
    using namespace TrashBrowserChoices;
    // Labels are matched by their exact shown text; the internal name "tag" is not a label and
    // gives no value.
    EXPECT_EQ(sortOrderFromLabel(QStringLiteral("标签")), SortOrder::tag);
    EXPECT_EQ(sortOrderFromLabel(QStringLiteral("tag")), std::nullopt);
    EXPECT_EQ(searchModeFromLabel(QStringLiteral("全文")), SearchMode::fullText);
    QStringList labels;
    for (SortOrder order : allSortOrders())
        labels.append(label(order));
    EXPECT_EQ(labels, QStringList({QStringLiteral("删除时间"), QStringLiteral("原始日期"), QStringLiteral("标签")}));
}

} // namespace
