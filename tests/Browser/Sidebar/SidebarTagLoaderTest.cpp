/*
 * Checks that the tag loader publishes just the result of its newest load, and that its index
 * queries run on a worker and agree with the tag store. The first test holds two loads in a manual
 * executor and ends them in reverse order. The second puts two memos on disk, loads through the
 * shared background executor, then compares the published lists with the store's own.
 */
#include "Browser/Sidebar/SidebarTagLoader.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/TagManagementStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Editor/ViewModel/ManualExecutor.h"
#include "support/StorageTestKit.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

SidebarTagLists listsWith(const QString &tag)
{
    SidebarTagLists lists;
    lists.allTags = {{tag, 1, ""}};
    return lists;
}

} // namespace

TEST(SidebarTagLoader, TheNewestStartedLoadWinsWhicheverFinishesLast)
{
    ManualExecutor executor;
    QString onDisk = QStringLiteral("旧名");
    // The lambda reads onDisk when the executor runs it, not when load() is called, so onDisk must
    // hold the name a load should find before that load is run.
    SidebarTagLoader loader([&onDisk] { return listsWith(onDisk); }, executor);
    QSignalSpy published(&loader, &SidebarTagLoader::loaded);

    loader.load(); // started before the rename, reads the old name
    loader.load(); // started after it
    onDisk = QStringLiteral("新名");
    executor.runAt(1);
    onDisk = QStringLiteral("旧名"); // the older load read before the rename and ends last
    executor.runAt(0);
    QTRY_COMPARE(published.count(), 1);
    // One more round of events, so that a second signal still queued would be counted before the
    // check.
    QCoreApplication::processEvents();
    ASSERT_EQ(published.count(), 1) << "the older load's result is dropped";
    EXPECT_EQ(published.at(0).at(0).value<SidebarTagLists>().allTags.first().tag, "新名");
}

TEST(SidebarTagLoader, TheStoreQueriesRunOffTheMainThread)
{
    const TempRoot root;
    const DiskPaths paths(root.path());
    Memo memo = StorageTestKit::memo(1, QStringLiteral("读书笔记"));
    memo.tags = {QStringLiteral("读书"), QStringLiteral("备忘录/旅行"), QStringLiteral("得到大脑/课")};
    StorageTestKit::put(root, StorageTestKit::day1, memo);
    Memo column = StorageTestKit::memo(2, QStringLiteral("月度总结"));
    column.tags = {QStringLiteral("个人专栏/月度总结"), QStringLiteral("_ai")};
    StorageTestKit::put(root, StorageTestKit::day2, column);
    SearchIndex index(paths);

    // Atomic because the worker may write it while the test thread owns and later reads it.
    std::atomic<bool> ranOnMainThread = false;
    const SidebarTagLoader::Fetch indexFetch = SidebarTagLoader::indexFetch(index);
    SidebarTagLoader loader(
        [&] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ranOnMainThread = true;
            return indexFetch();
        },
        Background::sharedExecutor());
    QSignalSpy published(&loader, &SidebarTagLoader::loaded);
    loader.load();
    QTRY_COMPARE(published.count(), 1);
    EXPECT_FALSE(ranOnMainThread) << "the index is read on a worker";
    const auto lists = published.at(0).at(0).value<SidebarTagLists>();
    ASSERT_FALSE(lists.allTags.isEmpty());
    // Just the first memo has a tag under 得到大脑, so the count is one.
    EXPECT_EQ(lists.dedaoCount, 1);
    // Lets the worker finish before the index is queried again from this thread.
    Background::waitForDone();

    // The same four lists as the tag store's sidebar queries.
    const TagManagementStore store(DayStore(paths), index);
    EXPECT_EQ(lists.allTags, store.loadAllTags());
    EXPECT_EQ(lists.notesTags, store.sidebarNotesSummary().tags);
    EXPECT_EQ(lists.personalColumnTags, store.sidebarPersonalColumnSummary().tags);
    EXPECT_EQ(lists.dedaoCount, store.sidebarDedaoSummary().count);
}
