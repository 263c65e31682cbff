/*
 * Sends TrashManager move, restore, delete and empty requests through perform() against a
 * temporary root on disk and checks the outcome: the error, the memos moved and the trash as it
 * then stands. Memos are written with put first, and later requests are built from the entries an
 * earlier outcome returned, so the steps of a test can't be reordered. Where a SearchIndex over
 * the same root is passed along, its content is compared after the request as well. Partial
 * failures get the closest look, since the outcome and index must then match what really happened
 * on disk.
 */
#include "Core/Storage/TrashManager.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/VersionStore.h"
#include "support/StorageTestKit.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace StorageTestKit;
using WriteError = DataWriteCoordinator::WriteError;

// The memos the index holds, as "yyyy-MM-dd/number", sorted.
QStringList indexed(const SearchIndex &index)
{
    QStringList keys;
    for (const MemoEntry &entry : index.allMemoEntries())
        keys.append(entry.date.toString(Qt::ISODate) + QLatin1Char('/') + QString::number(entry.memo->seqNumber));
    // Sorting makes the comparison independent of the order in which the index hands out its
    // entries. It is a text sort, so number 10 would come before number 2.
    keys.sort();
    return keys;
}

// Keeps the order of the entries, so comparing the result also checks how the trash is sorted.
QStringList subdirs(const QList<DayStore::TrashEntry> &entries)
{
    QStringList names;
    for (const DayStore::TrashEntry &entry : entries)
        names.append(entry.trashSubdir);
    return names;
}

// The time is set explicitly because the trash listing is ordered by it.
Memo timed(int seq, const QString &time)
{
    Memo m = memo(seq, QStringLiteral("memo %1").arg(seq));
    m.time = time;
    return m;
}

TEST(TrashManager, AMoveStopsAtTheFirstStaleMemoAndReportsWhatReachedTheTrash)
{
    TempRoot root;
    const DiskPaths paths(root.path());
    TrashManager manager{DayStore(paths)};
    SearchIndex index(paths);
    const Memo first = timed(1, QStringLiteral("08:00"));
    const Memo second = timed(2, QStringLiteral("09:00"));
    const Memo third = timed(3, QStringLiteral("10:00"));
    for (const Memo &m : {first, second, third})
        put(root, day1, m);
    put(root, day2, timed(1, QStringLiteral("23:00")));
    // Reading the index before the move fills it, so the later checks show whether the move
    // updated what it already held.
    ASSERT_EQ(indexed(index).size(), 4);

    // The stored memo now differs from `second`, which makes `second` the stale state a caller
    // might still hold.
    Memo editedElsewhere = second;
    editedElsewhere.body = QStringLiteral("edited after the feed read it");
    put(root, day1, editedElsewhere);

    // The memos are taken in the order given: the first moves, the second conflicts, and the third
    // is never tried although it is still current.
    const TrashManager::Outcome outcome = manager.perform(
        TrashManager::Move{{{day1, first}, {day1, second}, {day1, third}}}, &index);
    EXPECT_EQ(outcome.error, WriteError::conflict().message());
    // `moved` holds what this request put in the trash, while `entries` lists the whole trash. The
    // folder name is the date plus the number padded to three digits.
    EXPECT_EQ(outcome.moved, QList<DayStore::TrashEntry>({{day1, first, QStringLiteral("2024-03-05_001")}}));
    EXPECT_EQ(subdirs(outcome.entries), QStringList({QStringLiteral("2024-03-05_001")}));
    // Only memo 1 has left the index, so it was brought up to date despite the error.
    EXPECT_EQ(indexed(index), QStringList({QStringLiteral("2024-03-05/2"), QStringLiteral("2024-03-05/3"),
                                           QStringLiteral("2024-03-06/1")}));
    EXPECT_TRUE(root.exists(dayRelative(day1, QStringLiteral("003.md"))));

    // Without an index the memos still move, and an index elsewhere is left as it was.
    const TrashManager::Outcome unindexed = manager.perform(TrashManager::Move{{{day1, third}}}, nullptr);
    EXPECT_FALSE(unindexed.error);
    EXPECT_EQ(subdirs(unindexed.moved), QStringList({QStringLiteral("2024-03-05_003")}));
    // Memo 3 is gone from disk, yet the index still counts it because this move was not given the
    // index.
    EXPECT_EQ(indexed(index).size(), 3);
    EXPECT_FALSE(root.exists(dayRelative(day1, QStringLiteral("003.md"))));
}

TEST(TrashManager, ARestoreRefreshesTheIndexAlsoWhenItFailsPartWay)
{
    TempRoot root;
    const DiskPaths paths(root.path());
    TrashManager manager{DayStore(paths)};
    SearchIndex index(paths);
    const Memo first = timed(1, QStringLiteral("08:00"));
    const Memo second = timed(2, QStringLiteral("09:00"));
    put(root, day1, first);
    put(root, day2, second);
    const TrashManager::Outcome moved = manager.perform(TrashManager::Move{{{day1, first}, {day2, second}}}, &index);
    ASSERT_FALSE(moved.error);
    ASSERT_TRUE(indexed(index).isEmpty());

    // With a plain file in place of the day folder, nothing can be restored into 2024-03-06. The
    // folder must go first, as both use the same name.
    ASSERT_TRUE(QDir(root.filePath(QStringLiteral("2024-03-06"))).removeRecursively());
    root.write(QStringLiteral("2024-03-06"), QByteArray("a file where the day folder should be"));

    const TrashManager::Outcome outcome = manager.perform(TrashManager::Restore{moved.moved}, &index);
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.error->isEmpty());
    // A restore leaves `moved` empty even though memo 1 did come back; the remaining entries show
    // what was not restored.
    EXPECT_TRUE(outcome.moved.isEmpty());
    EXPECT_EQ(subdirs(outcome.entries), QStringList({QStringLiteral("2024-03-06_002")}));
    // The index was empty before the restore, so this entry proves the refresh ran in spite of the
    // error.
    EXPECT_EQ(indexed(index), QStringList({QStringLiteral("2024-03-05/1")}));

    // An empty restore only lists the trash, and still refreshes the index.
    root.write(dayRelative(day1, QStringLiteral("005.md")), MemoStore::markdownDocument(timed(5, QStringLiteral("07:00"))).toUtf8());
    const TrashManager::Outcome nothing = manager.perform(TrashManager::Restore{}, &index);
    EXPECT_FALSE(nothing.error);
    EXPECT_EQ(outcome.entries, nothing.entries);
    EXPECT_EQ(indexed(index), QStringList({QStringLiteral("2024-03-05/1"), QStringLiteral("2024-03-05/5")}));
}

TEST(TrashManager, DeletingAndEmptyingAnswerWithTheTrashAsItStands)
{
    TempRoot root;
    const DiskPaths paths(root.path());
    TrashManager manager{DayStore(paths)};
    // Times and numbers deliberately disagree, so the expected order 2, 3, 1 (20:00, 12:00, 08:00)
    // can only come from sorting by time, latest first.
    const Memo morning = timed(1, QStringLiteral("08:00"));
    const Memo evening = timed(2, QStringLiteral("20:00"));
    const Memo noon = timed(3, QStringLiteral("12:00"));
    for (const Memo &m : {morning, evening, noon})
        put(root, day1, m);
    const TrashManager::Outcome moved =
        manager.perform(TrashManager::Move{{{day1, morning}, {day1, evening}, {day1, noon}}}, nullptr);
    EXPECT_EQ(subdirs(moved.entries), QStringList({QStringLiteral("2024-03-05_002"), QStringLiteral("2024-03-05_003"),
                                                   QStringLiteral("2024-03-05_001")}));

    // An entry already gone from the disk is no failure.
    const DayStore::TrashEntry gone{day2, timed(9, QStringLiteral("10:00")), QStringLiteral("2024-03-06_009")};
    const TrashManager::Outcome deleted = manager.perform(TrashManager::Delete{{moved.entries.at(0), gone}}, nullptr);
    EXPECT_FALSE(deleted.error);
    EXPECT_TRUE(deleted.moved.isEmpty());
    EXPECT_EQ(subdirs(deleted.entries), QStringList({QStringLiteral("2024-03-05_003"), QStringLiteral("2024-03-05_001")}));
    EXPECT_EQ(subdirs(manager.listTrash()), subdirs(deleted.entries));

    // The manager was never handed this coordinator; it meets the freeze because both use the one
    // shared for the root.
    DataWriteCoordinator::shared(root.path()).freeze();
    const TrashManager::Outcome frozen = manager.perform(TrashManager::Empty{}, nullptr);
    EXPECT_EQ(frozen.error, WriteError::maintenance().message());
    EXPECT_EQ(frozen.entries, deleted.entries);
    // This memo already lies in the trash, yet the answer is maintenance: the freeze is reported
    // ahead of any conflict over the memo.
    const TrashManager::Outcome refusedMove = manager.perform(TrashManager::Move{{{day1, morning}}}, nullptr);
    EXPECT_EQ(refusedMove.error, WriteError::maintenance().message());
    EXPECT_TRUE(refusedMove.moved.isEmpty());
}

TEST(TrashManager, EmptyingLeavesNoTrashAndNoVersionsOfItsMemos)
{
    TempRoot root;
    const DiskPaths paths(root.path());
    DayStore store(paths);
    TrashManager manager{store};
    const Memo original = timed(1, QStringLiteral("08:00"));
    put(root, day1, original);
    Memo edited = original;
    edited.body = QStringLiteral("edited");
    // Committing over `original` saves it as a version, which gives the emptying below something
    // to clear.
    store.commitMemo(edited, day1, original);
    ASSERT_TRUE(manager.perform(TrashManager::Move{{{day1, edited}}}, nullptr).moved.size() == 1);

    const TrashManager::Outcome outcome = manager.perform(TrashManager::Empty{}, nullptr);
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.entries.isEmpty());
    EXPECT_FALSE(root.exists(QStringLiteral(".trash")));
    // Asks by the identity that `edited` shares with `original`, under which the replaced state
    // was saved.
    EXPECT_TRUE(VersionStore(paths, store.memoStore()).listVersions(day1, 1, edited.memoId).isEmpty());
}

} // namespace
