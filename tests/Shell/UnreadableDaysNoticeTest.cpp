#include "Shell/UnreadableDaysNotice.h"

#include "support/HeldExecutor.h"
#include "support/StorageTestKit.h"
#include "support/UnlistableFolder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using StorageTestKit::dayRelative;

TEST(UnreadableDaysNotice, NamesTheFirstDaysAndCountsThemAll)
{
    const QDate first(2024, 3, 5);
    const struct {
        int days;
        const char *text;
    } cases[] = {
        {1, "有 1 个日期目录无法读取，其中的笔记没有显示：2024-03-05"},
        {3, "有 3 个日期目录无法读取，其中的笔记没有显示：2024-03-05、2024-03-06、2024-03-07"},
        {5, "有 5 个日期目录无法读取，其中的笔记没有显示：2024-03-05、2024-03-06、2024-03-07 等"},
    };
    for (const auto &c : cases) {
        QList<QDate> days;
        for (int i = 0; i < c.days; ++i)
            days.append(first.addDays(i));
        EXPECT_EQ(UnreadableDaysNotice::text(days), QString::fromUtf8(c.text)) << c.days;
    }
}

// Looked for once, off the calling thread; said only when there is a folder to name.
TEST(UnreadableDaysNotice, SpeaksOnceAndOnlyOfFoldersThatCannotBeListed)
{
    const auto noticesFor = [](const TempRoot &root, const QString &unlistableDay) {
        HeldExecutor executor;
        UnreadableDaysNotice notice(DayStore(DiskPaths(root.path())), nullptr, executor);
        QSignalSpy spy(&notice, &UnreadableDaysNotice::noticeReady);
        notice.checkOnce();
        notice.checkOnce();
        EXPECT_EQ(executor.count(), 1);
        {
            std::optional<UnlistableFolder> unlistable;
            if (!unlistableDay.isEmpty())
                unlistable.emplace(root, unlistableDay);
            executor.runAll();
        }
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QList<QVariant> &arguments : spy)
            texts.append(arguments.first().toString());
        return texts;
    };

    TempRoot root;
    StorageTestKit::put(root, StorageTestKit::day1, StorageTestKit::memo(1, QStringLiteral("readable")));
    StorageTestKit::put(root, StorageTestKit::day2, StorageTestKit::memo(1, QStringLiteral("hidden")));
    EXPECT_EQ(noticesFor(root, QString()), QStringList());
    EXPECT_EQ(noticesFor(root, dayRelative(StorageTestKit::day2, QString())),
              QStringList{QStringLiteral("有 1 个日期目录无法读取，其中的笔记没有显示：2024-03-06")});
}
