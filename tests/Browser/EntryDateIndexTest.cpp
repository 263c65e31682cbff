/*
 * Checks that EntryDateIndex lists the days holding memos in the background and publishes the
 * result on the main thread. Memos are written to a temporary root, refresh starts a listing, and
 * await runs events until its future finishes; dates and the datesChanged count then show what was
 * published.
 */
#include "Browser/EntryDateIndex.h"
#include "Core/Storage/MemoStore.h"
#include "support/TempRoot.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void writeMemo(const DiskPaths &paths, const QDate &day)
{
    Memo memo;
    memo.seqNumber = 1;
    memo.time = QStringLiteral("09:00");
    memo.body = QStringLiteral("x");
    MemoStore(paths).write(memo, day);
}

// Runs the main thread's events until the refresh has been published.
void await(QFuture<void> refresh)
{
    // Blocking on the future here would stop the main thread from running the events that publish
    // the list.
    QTRY_VERIFY(refresh.isFinished());
}
} // namespace

TEST(EntryDateIndex, PublishesTheDaysThatHoldMemosAfterEachRefresh)
{
    const TempRoot root;
    const DiskPaths paths(root.path());
    EntryDateIndex index{DayStore(paths)};
    QSignalSpy changes(&index, &EntryDateIndex::datesChanged);
    EXPECT_TRUE(index.dates().isEmpty());

    await(index.refresh());
    EXPECT_TRUE(index.dates().isEmpty());
    EXPECT_EQ(changes.count(), 1) << "an unchanged list is published too";

    writeMemo(paths, QDate(2025, 3, 14));
    writeMemo(paths, QDate(2024, 12, 31));
    await(index.refresh());
    // The later day was written first, so this also checks that the dates come back in ascending
    // order.
    EXPECT_EQ(index.dates(), (QList<QDate>{QDate(2024, 12, 31), QDate(2025, 3, 14)}));

    writeMemo(paths, QDate(2025, 1, 2));
    const QFuture<void> pending = index.refresh();
    // No events have run since refresh was called, so the old two days must still be showing even
    // if the listing is already done.
    EXPECT_EQ(index.dates().size(), 2) << "the list changes only on the main thread, once listed";
    await(pending);
    EXPECT_EQ(index.dates(), (QList<QDate>{QDate(2024, 12, 31), QDate(2025, 1, 2), QDate(2025, 3, 14)}));
    EXPECT_EQ(changes.count(), 3);
}

TEST(EntryDateIndex, AResultForAnIndexThatIsGoneIsDropped)
{
    const TempRoot root;
    auto index = std::make_unique<EntryDateIndex>(DayStore(DiskPaths(root.path())));
    QFuture<void> refresh = index->refresh();
    index.reset();
    refresh.waitForFinished();
    // Delivers whatever the finished listing queued for the main thread. The index is already
    // destroyed, so the test passes by getting through this without touching it.
    QCoreApplication::processEvents();
}
