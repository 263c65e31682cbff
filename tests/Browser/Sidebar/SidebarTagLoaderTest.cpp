#include "Browser/Sidebar/SidebarTagLoader.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/DayStore.h"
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
    QStringList answers{"旧名", "新名"};
    SidebarTagLoader loader([&answers] { return listsWith(answers.takeFirst()); }, executor);
    QSignalSpy published(&loader, &SidebarTagLoader::loaded);

    loader.load(); // started before the rename
    loader.load(); // started after it
    executor.runAt(0);
    executor.runAt(0);
    // The older load finishes last here too: its result must not replace the newer one.
    QTRY_COMPARE(published.count(), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(published.count(), 1);
    EXPECT_EQ(published.at(0).at(0).value<SidebarTagLists>().allTags.first().tag, "新名");

    // Finishing out of order: the newer job runs first, the older one after it.
    answers = {"first", "second"};
    loader.load();
    loader.load();
    executor.runAt(1); // takes "first" from the list but belongs to the newer load
    executor.runAt(0);
    QTRY_COMPARE(published.count(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 2);
}

TEST(SidebarTagLoader, TheStoreQueriesRunOffTheMainThread)
{
    const TempRoot root;
    const DiskPaths paths(root.path());
    Memo memo = StorageTestKit::memo(1, QStringLiteral("读书笔记"));
    memo.tags = {QStringLiteral("读书"), QStringLiteral("备忘录/旅行"), QStringLiteral("得到大脑/课")};
    StorageTestKit::put(root, StorageTestKit::day1, memo);
    SearchIndex index(paths);
    const DayStore dayStore(paths);

    std::atomic<bool> ranOnMainThread = false;
    const SidebarTagLoader::Fetch storeFetch = SidebarTagLoader::storeFetch(dayStore, index);
    SidebarTagLoader loader(
        [&] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ranOnMainThread = true;
            return storeFetch();
        },
        Background::sharedExecutor());
    QSignalSpy published(&loader, &SidebarTagLoader::loaded);
    loader.load();
    QTRY_COMPARE(published.count(), 1);
    EXPECT_FALSE(ranOnMainThread) << "the index is read on a worker";
    const auto lists = published.at(0).at(0).value<SidebarTagLists>();
    ASSERT_FALSE(lists.allTags.isEmpty());
    EXPECT_EQ(lists.dedaoCount, 1);
    Background::waitForDone();
}
