/*
 * Checks the wording of the notice about day folders whose notes are hidden or view-only, and how
 * that notice is produced. The first test hands lists of dates straight to the text function; the
 * second puts real folders and links in a temporary root and lets the notice find them. There the
 * lookup waits in a held executor until the test runs it, and the text is then read from a signal
 * spy. The root is built up in steps, so the earlier expectations hold only because the later
 * links do not exist yet.
 */
#include "Shell/UnreadableDaysNotice.h"

#include "support/HeldExecutor.h"
#include "support/StorageTestKit.h"
#include "support/UnlistableFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using StorageTestKit::dayRelative;

TEST(UnreadableDaysNotice, NamesTheFirstDaysOfEachKindAndCountsThemAll)
{
    const QDate first(2024, 3, 5);
    // Gives consecutive days from 5 March, so a count of 3 ends on 7 March; a count of 0 gives an
    // empty list, which drops that kind's sentence.
    const auto days = [&first](int count) {
        QList<QDate> result;
        for (int i = 0; i < count; ++i)
            result.append(first.addDays(i));
        return result;
    };
    // At most three dates are named per kind, while the number stays the full count: 5 days print
    // 5, then the 5th, 6th and 7th followed by 等, and exactly 3 print no 等. Kinds keep the order
    // of the fields here, joined by a full-width semicolon.
    const struct {
        int unreadable;
        int outsideRoot;
        int withinRoot;
        const char *text;
    } cases[] = {
        {0, 0, 0, ""},
        {1, 0, 0, "有 1 个日期目录无法读取，其中的笔记没有显示：2024-03-05"},
        {3, 0, 0, "有 3 个日期目录无法读取，其中的笔记没有显示：2024-03-05、2024-03-06、2024-03-07"},
        {5, 0, 0, "有 5 个日期目录无法读取，其中的笔记没有显示：2024-03-05、2024-03-06、2024-03-07 等"},
        {0, 1, 0, "有 1 个日期目录链接到数据目录之外，其中的笔记只能查看：2024-03-05"},
        {1, 4, 0,
         "有 1 个日期目录无法读取，其中的笔记没有显示：2024-03-05；有 4 个日期目录链接到数据目录之外，"
         "其中的笔记只能查看：2024-03-05、2024-03-06、2024-03-07 等"},
        {0, 0, 2, "有 2 个日期目录链接到数据目录中的另一位置，其中的笔记只能查看：2024-03-05、2024-03-06"},
        {0, 1, 4,
         "有 1 个日期目录链接到数据目录之外，其中的笔记只能查看：2024-03-05；有 4 个日期目录链接到数据目录中的"
         "另一位置，其中的笔记只能查看：2024-03-05、2024-03-06、2024-03-07 等"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnreadableDaysNotice::text(days(c.unreadable), days(c.outsideRoot), days(c.withinRoot)),
                  QString::fromUtf8(c.text))
            << c.unreadable << " " << c.outsideRoot << " " << c.withinRoot;
}

// Looked for once, off the calling thread; said only when there is a folder to name.
TEST(UnreadableDaysNotice, SpeaksOnceAndOnlyOfFoldersThatCannotBeListedOrTakeNoChange)
{
    const auto noticesFor = [](const TempRoot &root, const QString &unlistableDay) {
        // Declared before the notice, so it is destroyed after the notice that was handed it.
        HeldExecutor executor;
        UnreadableDaysNotice notice(DayStore(DiskPaths(root.path())), nullptr, executor);
        QSignalSpy spy(&notice, &UnreadableDaysNotice::noticeReady);
        notice.checkOnce();
        notice.checkOnce();
        // The second call adds no job, even though the first has not run yet.
        EXPECT_EQ(executor.count(), 1);
        {
            // The object lives just around the run, and is made only when a day was given.
            std::optional<UnlistableFolder> unlistable;
            if (!unlistableDay.isEmpty())
                unlistable.emplace(root, unlistableDay);
            executor.runAll();
        }
        // Lets anything the job posted to this thread arrive before the spy is read.
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QList<QVariant> &arguments : spy)
            texts.append(arguments.first().toString());
        return texts;
    };

    TempRoot root;
    StorageTestKit::put(root, StorageTestKit::day1, StorageTestKit::memo(1, QStringLiteral("readable")));
    StorageTestKit::put(root, StorageTestKit::day2, StorageTestKit::memo(1, QStringLiteral("hidden")));
    // No signal at all is expected here, not one carrying an empty text.
    EXPECT_EQ(noticesFor(root, QString()), QStringList());
    EXPECT_EQ(noticesFor(root, dayRelative(StorageTestKit::day2, QString())),
              QStringList{QStringLiteral("有 1 个日期目录无法读取，其中的笔记没有显示：2024-03-06")});

    TempRoot outside;
    StorageTestKit::put(outside, StorageTestKit::day1, StorageTestKit::memo(1, QStringLiteral("linked")));
    ASSERT_TRUE(
        QFile::link(outside.filePath(QStringLiteral("2024-03-05")), root.filePath(QStringLiteral("2024-03-07"))));
    // A day linked to another day's folder is named, and both days of a chain that reach
    // one folder; the day whose own folder another links to takes changes and is not.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("2024-03-05")), root.filePath(QStringLiteral("2024-03-08"))));
    // A folder inside the root that is not named as a day; 2024-03-09 links to it, and 2024-03-10
    // reaches it through 2024-03-09.
    root.write(QStringLiteral("archive/b/001.md"),
               MemoStore::markdownDocument(StorageTestKit::memo(1, QStringLiteral("shared"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("archive/b")), root.filePath(QStringLiteral("2024-03-09"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("2024-03-09")), root.filePath(QStringLiteral("2024-03-10"))));
    EXPECT_EQ(noticesFor(root, QString()),
              QStringList{QStringLiteral("有 1 个日期目录链接到数据目录之外，其中的笔记只能查看：2024-03-07；"
                                         "有 3 个日期目录链接到数据目录中的另一位置，其中的笔记只能查看："
                                         "2024-03-08、2024-03-09、2024-03-10")});
}
