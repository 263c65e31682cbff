/*
 * Checks the cached memo index against real files: its order, its searches and tag counts, and how
 * it keeps up with the disk. The first read loads the cache and later reads are served from it.
 * Two ways lead to newer content: rebuildIfDiskChanged() notices foreign changes, after which the
 * next read loads again, and indexMemo() or removeMemo() patch a loaded cache after a write of our
 * own. Tests of patches therefore read once before patching, and write the file before they tell
 * the index about it wherever the disk is compared afterwards.
 */
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "MemoFilesFixture.h"
#include "support/LogCapture.h"
#include "support/UnlistableFolder.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
const QDate day1(2025, 3, 13);
const QDate day2(2025, 3, 14);

// (day, number) of every cached entry, in cache order.
QList<std::pair<QDate, int>> order(const SearchIndex &index)
{
    // Reading the entries loads an index that has not been loaded yet, so in several tests this
    // call is what triggers the load.
    QList<std::pair<QDate, int>> pairs;
    for (const MemoEntry &entry : index.allMemoEntries())
        pairs.append({entry.date, entry.memo->seqNumber});
    return pairs;
}

// The fixture is a base class, so its root and paths exist before the index member is made from
// them. The index reads nothing until a test asks, which lets each test write its files first.
class SearchIndexTest : public ::testing::Test, protected MemoFilesFixture {
protected:
    SearchIndex index{paths};
};
} // namespace

TEST_F(SearchIndexTest, AnEmptyRootLoadsAnEmptyCacheUntilAMemoFileAppears)
{
    EXPECT_TRUE(index.allMemoEntries().isEmpty());
    EXPECT_TRUE(index.search(QStringLiteral("x"), 50).isEmpty());
    // The empty state was loaded above, so there is something to compare with, and nothing has
    // changed since.
    EXPECT_FALSE(index.rebuildIfDiskChanged());
    writeOutside(day1, memo(1, QStringLiteral("09:00"), QStringLiteral("x")));
    EXPECT_TRUE(index.rebuildIfDiskChanged());
    EXPECT_EQ(index.search(QStringLiteral("x"), 50).size(), 1);
}

TEST(SearchIndexDiskChanges, OutsideWritesAreNoticedAndOtherFilesAreNot)
{
    using Change = std::function<void(const MemoFilesFixture &)>;
    // One change to a day that holds memos 1 and 2, and whether the index has to notice it.
    struct Case {
        const char *name;
        Change change;
        bool noticed;
    };
    // The first six change what a load would find or how a memo file looks on disk; the other six
    // add names that are not memos of a day. The atomic replacement keeps size and modification
    // time, so comparing these two alone would miss it.
    const Case cases[] = {
        {"a new memo file",
         [](const MemoFilesFixture &f) {
             f.writeOutside(day1, f.memo(905, QStringLiteral("10:00"), QStringLiteral("x")));
         },
         true},
        {"a size change",
         [](const MemoFilesFixture &f) {
             // The body grows from "first" to "changed!", 5 to 8 characters, so the file size
             // differs.
             f.writeOutside(day1, f.memo(1, QStringLiteral("09:00"), QStringLiteral("changed!")));
         },
         true},
        {"a touched file", [](const MemoFilesFixture &f) { f.touch(day1, 1, 7); }, true},
        {"an atomic replacement", [](const MemoFilesFixture &f) { f.replaceAtomically(day1, 1); }, true},
        {"a new day folder",
         [](const MemoFilesFixture &f) {
             f.writeOutside(day2, f.memo(1, QStringLiteral("08:00"), QStringLiteral("x")));
         },
         true},
        {"a removed memo file",
         [](const MemoFilesFixture &f) { QFile::remove(f.root.filePath(f.relativePath(day1, 2))); }, true},
        {"a text file",
         [](const MemoFilesFixture &f) { f.root.write(QStringLiteral("2025-03-13/003.txt"), QByteArray("x")); }, false},
        {"an upper-case extension",
         [](const MemoFilesFixture &f) { f.root.write(QStringLiteral("2025-03-13/004.MD"), QByteArray("x")); }, false},
        {"a hidden file",
         [](const MemoFilesFixture &f) { f.root.write(QStringLiteral("2025-03-13/.005.md"), QByteArray("x")); }, false},
        {"a folder that is no day",
         [](const MemoFilesFixture &f) { f.root.write(QStringLiteral("notes/006.md"), QByteArray("x")); }, false},
        {"a day folder with only an attachment",
         [](const MemoFilesFixture &f) { f.root.write(QStringLiteral("2025-03-20/A1B2.png"), QByteArray("x")); },
         false},
        {"a file named like a day",
         [](const MemoFilesFixture &f) { f.root.write(QStringLiteral("2025-03-21"), QByteArray("x")); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root and index, so no change leaks into the next one.
        const MemoFilesFixture files;
        files.writeOutside(day1, files.memo(1, QStringLiteral("09:00"), QStringLiteral("first")));
        files.writeOutside(day1, files.memo(2, QStringLiteral("10:00"), QStringLiteral("second")));
        SearchIndex index(files.paths);
        // This read also loads the cache; without it there would be no earlier state to compare
        // the change with.
        ASSERT_EQ(index.allMemoEntries().size(), 2);

        c.change(files);
        EXPECT_EQ(index.rebuildIfDiskChanged(), c.noticed);
        // The next read loads the new state, and its signature matches the disk.
        const QList<MemoEntry> reloaded = index.allMemoEntries();
        EXPECT_FALSE(index.rebuildIfDiskChanged());
        // The name is a plain character pointer, so it is turned into a string to compare the text
        // and not the address.
        if (std::string(c.name) == "a size change") {
            // Memo 1 of 09:00 stands at position 1, behind memo 2 of 10:00, because later times
            // come first.
            EXPECT_EQ(reloaded.value(1).memo->body, QStringLiteral("changed!"));
        }
    }
}

TEST_F(SearchIndexTest, OwnWritesPatchTheCacheInPlaceWithoutAReload)
{
    writeOutside(day1, memo(1, QStringLiteral("09:00"), QStringLiteral("a")));
    writeOutside(day1, memo(2, QStringLiteral("12:00"), QStringLiteral("b")));
    writeOutside(day2, memo(1, QStringLiteral("08:00"), QStringLiteral("c")));
    // This also loads the cache, which the patches below need in order to have any effect.
    ASSERT_EQ(order(index), (QList<std::pair<QDate, int>>{{day2, 1}, {day1, 2}, {day1, 1}}));

    const MemoStore store(paths);
    // A new memo lands where the common order puts it: 10:00 between 12:00 and 09:00.
    const Memo added = memo(3, QStringLiteral("10:00"), QStringLiteral("new"));
    // The file is written before the index is patched, so that the index can take over the state
    // now on disk.
    store.write(added, day1);
    index.indexMemo(added, day1);
    // A replaced memo keeps its place even when its time changed.
    Memo edited = memo(1, QStringLiteral("23:00"), QStringLiteral("edited"));
    store.write(edited, day1);
    index.indexMemo(edited, day1);
    // Memo 1 now says 23:00 but stays last; a fresh load would put it first within its day. Memo 3
    // was inserted by its time.
    EXPECT_EQ(order(index), (QList<std::pair<QDate, int>>{{day2, 1}, {day1, 2}, {day1, 3}, {day1, 1}}));
    EXPECT_EQ(index.allMemoEntries().at(3).memo->body, QStringLiteral("edited"));
    // Our own writes must not look like foreign changes, or each save would cost a full reload.
    EXPECT_FALSE(index.rebuildIfDiskChanged());

    store.remove(day1, 2);
    index.removeMemo(day1, 2);
    EXPECT_EQ(order(index), (QList<std::pair<QDate, int>>{{day2, 1}, {day1, 3}, {day1, 1}}));
    EXPECT_FALSE(index.rebuildIfDiskChanged());

    // A memo of a day that was not cached yet (a new day folder written by us).
    const Memo later = memo(1, QStringLiteral("07:00"), QStringLiteral("later"));
    store.write(later, QDate(2025, 5, 1));
    index.indexMemo(later, QDate(2025, 5, 1));
    // The new day is the latest one, so its memo goes to the very front.
    EXPECT_EQ(order(index).first(), std::make_pair(QDate(2025, 5, 1), 1));
    EXPECT_FALSE(index.rebuildIfDiskChanged());
}

TEST_F(SearchIndexTest, HandedOutListsNeverChange)
{
    writeOutside(day1, memo(1, QStringLiteral("09:00"), QStringLiteral("a")));
    const QList<MemoEntry> before = index.allMemoEntries();
    // Memo 2 is never written to disk here: the patches act on the loaded cache alone, and the
    // list taken before must not follow them.
    index.indexMemo(memo(2, QStringLiteral("10:00"), QStringLiteral("b")), day1);
    index.removeMemo(day1, 1);
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first().memo->body, QStringLiteral("a"));
    EXPECT_EQ(index.allMemoEntries().size(), 1);
    EXPECT_EQ(index.allMemoEntries().first().memo->body, QStringLiteral("b"));

    // A memo replaced in place: lists taken earlier share memos with the index, never the change.
    const QList<MemoEntry> shared = index.allMemoEntries();
    // The replacement has to put a new memo into the index; changing the shared one would also
    // change the list taken just before.
    index.indexMemo(memo(2, QStringLiteral("10:00"), QStringLiteral("b2")), day1);
    EXPECT_EQ(shared.first().memo->body, QStringLiteral("b"));
    EXPECT_EQ(index.allMemoEntries().first().memo->body, QStringLiteral("b2"));
}

TEST_F(SearchIndexTest, PatchesOfAnUnloadedIndexWaitForTheNextLoad)
{
    writeOutside(day1, memo(1, QStringLiteral("09:00"), QStringLiteral("on disk")));
    // Nothing is loaded yet, so neither patch has anything to act on. The load then takes what the
    // disk holds: memo 1 is still there and memo 7 never was.
    index.removeMemo(day1, 1);
    index.indexMemo(memo(7, QStringLiteral("09:00"), QStringLiteral("never written")), day1);
    EXPECT_EQ(order(index), (QList<std::pair<QDate, int>>{{day1, 1}}));
}

TEST_F(SearchIndexTest, OrdersByDayThenTimeThenNumber)
{
    writeOutside(day1, memo(1, QStringLiteral("21:40"), QStringLiteral("x")));
    writeOutside(day1, memo(2, QStringLiteral("09:05"), QStringLiteral("x")));
    writeOutside(day1, memo(3, QStringLiteral("09:05"), QStringLiteral("x")));
    // A memo without a time sorts behind all timed memos of its day.
    writeOutside(day1, memo(4, QString(), QStringLiteral("x")));
    writeOutside(day2, memo(1, QStringLiteral("00:01"), QStringLiteral("x")));
    const QList<SearchIndex::SearchResult> results = index.search(QStringLiteral("x"), 50);
    QList<std::pair<QDate, int>> resultOrder;
    for (const SearchIndex::SearchResult &result : results)
        resultOrder.append({result.date, result.seqNumber});
    // Each level runs downwards: day2 leads although its time is only 00:01, and of the two memos
    // at 09:05 the higher number 3 precedes 2.
    const QList<std::pair<QDate, int>> expected{{day2, 1}, {day1, 1}, {day1, 3}, {day1, 2}, {day1, 4}};
    EXPECT_EQ(resultOrder, expected);
    EXPECT_EQ(order(index), expected);
    // Both results have number 1 and differ only in the day, so the number alone cannot serve as
    // the id.
    EXPECT_NE(results.at(0).id, results.at(1).id);
}

TEST_F(SearchIndexTest, LimitedAndUnlimitedSearchesKeepTheCommonOrderAcrossParallelBlocks)
{
    // Enough memos for several parallel blocks; every third one holds the word.
    int expectedHits = 0;
    for (int dayOffset = 0; dayOffset < 125; ++dayOffset) {
        for (int seq = 1; seq <= 40; ++seq) {
            // The running number goes from 1 to 125 * 40 = 5000, so 1666 memos hold the word,
            // spread evenly over the whole cache.
            const bool hit = (dayOffset * 40 + seq) % 3 == 0;
            expectedHits += hit;
            // Hours repeat after 24 memos: numbers 1 and 25 are both at 01:00, so the order within
            // a day also depends on the number.
            writeOutside(QDate(2020, 1, 1).addDays(dayOffset),
                         memo(seq, QStringLiteral("%1:00").arg(seq % 24, 2, 10, QLatin1Char('0')),
                              hit ? QStringLiteral("今天 Needle %1").arg(seq) : QStringLiteral("nothing")));
        }
    }
    // The unlimited cache order filtered by the word is the reference; a search has to give the
    // beginning of exactly this list.
    QList<std::pair<QDate, int>> expected;
    for (const MemoEntry &entry : index.allMemoEntries()) {
        if (entry.memo->body.contains(QStringLiteral("Needle")))
            expected.append({entry.date, entry.memo->seqNumber});
    }
    ASSERT_EQ(expected.size(), expectedHits);
    // 1 and 50 cut the 1666 hits short, 5000 exceeds them, and the largest possible value shows
    // that no arithmetic on the limit overflows.
    for (const qsizetype limit :
         {qsizetype(1), qsizetype(50), qsizetype(5000), std::numeric_limits<qsizetype>::max()}) {
        QList<std::pair<QDate, int>> found;
        // The query has other letter case and the reverse word order of the body, so words match
        // one by one and regardless of case.
        for (const SearchIndex::SearchResult &result : index.search(QStringLiteral("needle 今天"), limit))
            found.append({result.date, result.seqNumber});
        EXPECT_EQ(found, expected.mid(0, std::min<qsizetype>(limit, expected.size()))) << limit;
    }
}

TEST_F(SearchIndexTest, SearchResultsCarryTheMemoAndItsSnippet)
{
    writeOutside(day2,
                 memo(12, QStringLiteral("10:00"), QStringLiteral("Morning Coffee at home"), {QStringLiteral("日常")}));
    const QList<SearchIndex::SearchResult> results = index.search(QStringLiteral("coffee"), 30);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().date, day2);
    EXPECT_EQ(results.first().seqNumber, 12);
    EXPECT_EQ(results.first().time, QStringLiteral("10:00"));
    EXPECT_EQ(results.first().tags, QStringList{QStringLiteral("日常")});
    // The marks enclose the text as the memo spells it, with its capital C, not as it was typed in
    // the query.
    EXPECT_EQ(results.first().snippet, QStringLiteral("Morning >>>Coffee<<< at home"));
    // A limit of 0 means no results, not an unlimited search.
    EXPECT_TRUE(index.search(QStringLiteral("coffee"), 0).isEmpty());
}

TEST_F(SearchIndexTest, TagStatisticsCountTheMemosOfEachTrimmedTagAndKeepTheNewest)
{
    // Both tags are "work" after trimming, so this memo may add only one to the count.
    writeOutside(day1, memo(2, QStringLiteral("09:00"), QStringLiteral("x"),
                            {QStringLiteral("work"), QStringLiteral(" work ")}));
    writeOutside(
        day2, memo(12, QStringLiteral("08:00"), QStringLiteral("x"), {QStringLiteral("work"), QStringLiteral("Work")}));
    // The tab is empty after trimming and must not get a statistic of its own.
    writeOutside(day2, memo(2, QStringLiteral("20:00"), QStringLiteral("x"),
                             {QStringLiteral("work/2025"), QStringLiteral("\t"), QStringLiteral("life")}));
    writeOutside(day2, memo(3, QStringLiteral("07:00"), QStringLiteral("x")));

    QList<SearchIndex::TagStatistic> tags = index.allTags();
    // Rows sharing a newest memo may come in any order.
    std::stable_sort(tags.begin(), tags.end(), [](const auto &a, const auto &b) {
        // The newest memo is a text of day and zero-padded number, so comparing it as text puts
        // 000012 above 000002. Ties are settled by tag, where "Work" precedes "work".
        return a.latestDate != b.latestDate ? a.latestDate > b.latestDate : a.tag < b.tag;
    });
    // "work" counts two memos, number 2 of day1 and number 12 of day2, and the later day supplies
    // its newest. "Work" is a different tag because letter case matters.
    const QList<SearchIndex::TagStatistic> expected{
        {QStringLiteral("Work"), 1, QStringLiteral("2025-03-14:000012")},
        {QStringLiteral("work"), 2, QStringLiteral("2025-03-14:000012")}, // listed twice by one memo
        {QStringLiteral("life"), 1, QStringLiteral("2025-03-14:000002")},
        {QStringLiteral("work/2025"), 1, QStringLiteral("2025-03-14:000002")},
    };
    EXPECT_EQ(tags, expected);

    // There is one row per memo in cache order, even for a memo without tags, and the tags are
    // handed out untrimmed. Within day2 the times 20:00, 08:00 and 07:00 put memo 2 first and the
    // untagged memo 3 at position 2.
    const QList<SearchIndex::EntryTags> entryTags = index.allEntryTags();
    ASSERT_EQ(entryTags.size(), 4);
    EXPECT_EQ(entryTags.first().tags,
              (QStringList{QStringLiteral("work/2025"), QStringLiteral("\t"), QStringLiteral("life")}));
    EXPECT_TRUE(entryTags.at(2).tags.isEmpty());
}

TEST_F(SearchIndexTest, WarmUpLoadsOnceInTheBackground)
{
    writeOutside(day1, memo(1, QStringLiteral("09:00"), QStringLiteral("x")));
    // The wait makes sure that the load has ended before the second file is written; otherwise the
    // load might still pick it up.
    index.warmUp().waitForFinished();
    // Loaded before this file appeared: readers see the cache, not the disk.
    writeOutside(day1, memo(2, QStringLiteral("09:00"), QStringLiteral("x")));
    EXPECT_EQ(index.allMemoEntries().size(), 1);
    // The cache is already loaded, so the second call has nothing to wait for.
    EXPECT_TRUE(index.warmUp().isFinished());
}

// The index is where a day's memos are missed first: a day that cannot be read is named in
// the log, and a pipe named like a memo never holds up the load.
TEST_F(SearchIndexTest, AnUnreadableDayIsLoggedAndAPipeNeverHoldsUpTheLoad)
{
    writeOutside(day1, memo(1, QStringLiteral("09:00"), QStringLiteral("readable")));
    writeOutside(day2, memo(1, QStringLiteral("09:00"), QStringLiteral("in a folder that cannot be listed")));
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open of this name would hang the load.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("2025-03-13/005.md"))).constData(), 0600), 0);
    const LogCapture log;
    {
        // The first read happens while this guard is alive, so it is the load itself that meets
        // the folder it cannot list. The other day must still come through.
        const UnlistableFolder unlistable(root, QStringLiteral("2025-03-14"));
        EXPECT_EQ(order(index), (QList<std::pair<QDate, int>>{{day1, 1}}));
    }
    EXPECT_EQ(log.lines().filter(QStringLiteral("无法读取日期目录")).size(), 1);
}
