#include "Shell/ApplicationQuit.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileKit.h"
#include "Shell/GuardedImportActions.h"
#include "Import/UnavailableNotesScriptRunner.h"
#include "Core/Concurrency/QuitDeadline.h"
#include "support/ProcessStopGuard.h"
#include "support/TempRoot.h"

#include <QDirIterator>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Counts the times the deadline left the process; a test's leaving only records.
struct Leaves {
    std::atomic<int> count = 0;
    QSemaphore left;
    QuitDeadline::Leave leave()
    {
        return [this] {
            ++count;
            left.release();
        };
    }
};

class ApplicationQuitTest : public ::testing::Test {
protected:
    // A page of `count` memos over as many days.
    QString bigExport(int count)
    {
        QString page = QStringLiteral("<html><body>");
        for (int i = 0; i < count; ++i)
            page += QStringLiteral("<div class=\"memo\"><div class=\"time\">%1 09:00</div>"
                                   "<div class=\"content\"><p>第 %2 条</p></div></div>\n")
                        .arg(QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate))
                        .arg(i);
        exports.write(QStringLiteral("index.html"), (page + QStringLiteral("</body></html>")).toUtf8());
        return exports.filePath(QStringLiteral("index.html"));
    }
    QStringList memoFiles() const
    {
        QStringList files;
        QDirIterator it(root.path(), {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    ProcessStopGuard quits;
    TempRoot root;
    TempRoot exports;
    Leaves leaves;
    QObject application;
};

// The application's quit during a large flomo import on the worker pool: the import stops at
// its next memo, so the wait for the pool (the window's, as it goes) ends well within the
// deadline, and every memo written is whole.
TEST_F(ApplicationQuitTest, AQuitStopsAFlomoImportBetweenMemosAndTheWaitForItEnds)
{
    const int total = 3000;
    const QString page = bigExport(total);
    GuardedImportActions::Services services{DiskPaths(root.path())};
    auto backups = std::make_shared<BackupManager>(root.path(), 3);
    services.backup = [backups] { backups->backup(); };
    services.notesRunner = std::make_shared<UnavailableNotesScriptRunner>();
    services.scheduler = TimerKit::mainThreadScheduler();
    GuardedImportActions actions(std::move(services));
    QuitDeadline deadline(1h, leaves.leave());
    deadline.armWhenStopping(&application);

    QFuture<QString> imported = actions.importFlomo(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !memoFiles().isEmpty(); }, 30000)) << "the import is under way";
    ApplicationQuit::request();
    Background::waitForDone();

    EXPECT_EQ(leaves.count, 0) << "nothing had to be cut";
    const qsizetype written = memoFiles().size();
    EXPECT_LT(written, total) << "the import stopped";
    int listed = 0;
    const DayStore store{DiskPaths(root.path())};
    // Every day folder, listed while the quit still stands (the walks of the days stop then).
    for (const QDate &day : store.listDayFolders())
        listed += int(store.listMemos(day).size());
    EXPECT_EQ(listed, written) << "every memo file written is whole";
    ASSERT_TRUE(QTest::qWaitFor([&] { return imported.isFinished(); }, 10000));
    EXPECT_TRUE(imported.result().startsWith(QStringLiteral("❌ 导入失败："))) << imported.result().toStdString();
}

// A job stuck in a call that never returns would hold the quit's wait for ever: the deadline
// leaves the process once its bound has passed (here the test's leaving frees the job).
TEST_F(ApplicationQuitTest, AJobThatNeverReturnsCannotHoldTheQuitPastItsBound)
{
    QSemaphore neverReleased;
    QuitDeadline deadline(0ms, [&] {
        ++leaves.count;
        neverReleased.release();
    });
    deadline.armWhenStopping(&application);
    Background::run([&] { neverReleased.acquire(); });

    ApplicationQuit::request();
    Background::waitForDone();
    EXPECT_EQ(leaves.count, 1);
}

} // namespace
