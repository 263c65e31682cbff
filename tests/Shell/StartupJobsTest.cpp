/*
 * Runs the startup jobs over real storage services in a temporary data root and checks what they
 * leave behind: archives, log lines, refreshes, toasts and window messages. The fixture packs its
 * services and counting hooks into a Services value, StartupJobs::make turns that into a job list,
 * and a coordinator runs the list while the test keeps processing events. A test may replace
 * single services before the list is made, or run only its tail. The stored colour clean-up flag
 * decides whether maintenance makes a safety backup ahead of the automatic one.
 */
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataDirWatcher.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/StartupMaintenance.h"
#include "Shell/StartupJobs.h"
#include "support/LogCapture.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/stat.h>

using namespace std::chrono_literals;
using State = StartupCoordinator::State;

namespace {

const QDate mayFirst(2024, 5, 1);

// The three jobs over real services of a temporary data root, with the window's hooks
// counted and the notifications and toasts recorded.
class StartupJobsTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The root therefore outlives the
    // services working in it, and those outlive the coordinator whose jobs use them.
    TempRoot root;
    DiskPaths paths{root.path()};
    DayStore dayStore{paths};
    SearchIndex searchIndex{paths};
    // Empty unless a test fills it. The manager's callback looks at it when it is called, so it
    // can be set after the manager has been built.
    std::function<void()> beforeCompression;
    BackupManager backups{root.path(), 3, [this] {
                              if (beforeCompression)
                                  beforeCompression();
                          }};
    StartupMaintenance maintenance{paths, dayStore, backups, false};
    // Atomic, so the count holds whichever thread the watcher calls back on.
    std::atomic<int> externalWrites = 0;
    DataDirWatcher watcher{paths, [this] { ++externalWrites; }, DataDirWatcher::Timing{50ms, 50ms, 200ms}};
    QObject context;
    StartupCoordinator coordinator;
    LogCapture log;

    int dateIndexRefreshes = 0;
    int timelineRefreshes = 0;
    int sidebarRefreshes = 0;
    QStringList toasts;
    QStringList backupFailures;
    QStringList backupNotices;

    void SetUp() override
    {
        usePrivateUserDefaults();
        UserDefaults::standard()->clear();
        // The colour clean-up has run before; only job 3 makes archives here.
        UserDefaults::standard()->setValue(StartupMaintenance::didCleanColorSpansKey, true);
        NotificationCenter::shared().observe(NotificationNames::refreshSidebarTags, &context,
                                             [this](const Notification &) { ++sidebarRefreshes; });
    }

    StartupJobs::Services services()
    {
        StartupJobs::Services s;
        s.context = &context;
        s.maintenance = &maintenance;
        s.searchIndex = &searchIndex;
        s.backupManager = &backups;
        s.dataDirWatcher = &watcher;
        // The hook has to return a future; a finished one means that nobody waits for the refresh.
        s.refreshDateIndex = [this] {
            ++dateIndexRefreshes;
            return QtFuture::makeReadyFuture();
        };
        s.refreshCurrentTimeline = [this] { ++timelineRefreshes; };
        s.showRestoreToast = [this](const QString &toast) { toasts.append(toast); };
        s.showBackupFailure = [this](const QString &text) { backupFailures.append(text); };
        s.showBackupNotice = [this](const QString &text) { backupNotices.append(text); };
        return s;
    }

    void runJobs(const StartupJobs::Services &s)
    {
        // The wait ends on any state other than running, so a caller that needs a completed run
        // must check for it. A timeout here leaves only this helper, not the test that called it.
        coordinator.start(true, StartupJobs::make(s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.state() != State::running; }, 60000));
    }

    // The job lines of the run, timings cut off after the job's name.
    QStringList jobLines() const
    {
        QStringList result;
        // The cut is made at the first full-width colon, which is then put back. The ASCII colon
        // after the category does not count, so "com.corvane.Zavelo.app: 启动任务 自动备份：" plus a timing
        // keeps everything up to and including the full-width colon.
        for (QString line : log.lines())
            if (line.contains(QStringLiteral("启动任务 ")))
                result.append(line.section(QStringLiteral("："), 0, 0) + QStringLiteral("："));
        return result;
    }

    void putRecording(const QString &name)
    {
        // Writes the audio file alone, with no memo beside it, which is what leaves maintenance
        // something to restore. The modification time is moved to 09:30 of that day, because a
        // fresh file would carry the time of the test run.
        const QString relative = QStringLiteral("2024-05-01/") + name;
        root.write(relative, QByteArray("m4a"));
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(mayFirst, QTime(9, 30)), QFileDevice::FileModificationTime));
    }
};

TEST_F(StartupJobsTest, RunInOrderAndRefreshNothingWhenMaintenanceChangedNothing)
{
    // The day folder exists before the watcher starts, so the memo written at the end is a new
    // file in a known folder.
    QDir().mkpath(root.filePath(QStringLiteral("2024-05-02")));
    runJobs(services());

    EXPECT_EQ(coordinator.state(), State::completed);
    // The lists are compared element by element, so this checks the order of the jobs as well as
    // their names.
    EXPECT_EQ(jobLines(), (QStringList{"com.corvane.Zavelo.app: 启动任务 存储维护：",
                                       "com.corvane.Zavelo.app: 启动任务 连接与更新检查：",
                                       "com.corvane.Zavelo.app: 启动任务 自动备份："}));
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty());
    EXPECT_EQ(dateIndexRefreshes + timelineRefreshes + sidebarRefreshes, 0);
    EXPECT_TRUE(toasts.isEmpty());

    // No archive yet, so the backup job wrote one; its line is the outcome's text alone,
    // which is private.
    EXPECT_EQ(backups.listBackups().size(), 1);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("com.corvane.Zavelo.app: <private>")));
    EXPECT_TRUE(backupFailures.isEmpty());
    EXPECT_TRUE(backupNotices.isEmpty());

    // The connection job started the watcher: an outside writer's memo is noticed.
    root.write(QStringLiteral("2024-05-02/901.md"), QByteArray("---\n---\n"));
    // One callback is enough; how many a single write causes is left open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return externalWrites > 0; }, 10000));
}

TEST_F(StartupJobsTest, RestoredRecordingsRefreshEverythingAndShowTheToast)
{
    putRecording(QStringLiteral("a.m4a"));
    putRecording(QStringLiteral("b.m4a"));
    searchIndex.warmUp().waitForFinished(); // an index loaded before the recordings became memos

    runJobs(services());

    // Two recordings come back but each hook runs once: the refresh belongs to the run, not to the
    // recording.
    EXPECT_EQ(dateIndexRefreshes, 1);
    EXPECT_EQ(timelineRefreshes, 1);
    EXPECT_EQ(sidebarRefreshes, 1);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("自动恢复 2 段录音，已挂在「语音」标签下")});
    // The index was loaded while the day had no memos. Finding two under its date means that the
    // index took in what maintenance added later.
    EXPECT_EQ(searchIndex.search(QStringLiteral("2024-05-01"), 10).size(), 2) << "the index was rebuilt";
}

TEST_F(StartupJobsTest, BackupWaitsTwelveHoursBetweenArchives)
{
    // The two ages lie on either side of the limit. At 11 hours the single archive stays alone. At
    // 12 hours, and a moment more by the time the job looks, a second one is written.
    struct Case {
        const char *name;
        std::chrono::hours newestAge;
        bool writes;
    };
    for (const Case &c : {Case{"11 hours old", 11h, false}, Case{"12 hours old", 12h, true}}) {
        SCOPED_TRACE(c.name);
        const TempRoot otherRoot;
        // An archive of an earlier start: another manager made it.
        BackupManager(otherRoot.path(), 3).backup();
        BackupManager otherBackups(otherRoot.path(), 3);
        const QString newest = otherBackups.backupsDir() + QLatin1Char('/') + otherBackups.listBackups().first().name;
        QFile archive(newest);
        // setFileTime needs an open file, and ReadWrite opens the archive without emptying it.
        ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
        ASSERT_TRUE(archive.setFileTime(QDateTime::currentDateTime().addSecs(-std::chrono::seconds(c.newestAge).count()),
                                        QFileDevice::FileModificationTime));
        archive.close();
        const LogCapture jobLog;
        StartupCoordinator otherCoordinator;
        StartupJobs::Services s = services();
        s.backupManager = &otherBackups;

        // Drops storage maintenance (0) and the connection job (1) and keeps the automatic backup
        // (2). The position relies on the job order, so a job added in front would change what
        // runs here.
        otherCoordinator.start(true, StartupJobs::make(s).mid(2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return otherCoordinator.state() == State::completed; }, 60000));

        EXPECT_EQ(otherBackups.listBackups().size(), c.writes ? 2 : 1);
        EXPECT_TRUE(jobLog.lines().contains(QStringLiteral("com.corvane.Zavelo.app: <private>")));
    }
    // The log shows the outcome only as private, so the two wordings are checked on the function
    // that makes them.
    EXPECT_EQ(StartupJobs::backupLogText(true), QStringLiteral("自动备份完成"));
    EXPECT_EQ(StartupJobs::backupLogText(false), QStringLiteral("距上次备份不足 12 小时，跳过"));
}

// On the first start of an old root the colour clean-up makes its safety backup first; the
// automatic backup that follows does not make a second one, even when an old archive made
// by hand lists first in the folder.
TEST_F(StartupJobsTest, TheCleanUpsSafetyBackupServesTheAutomaticOne)
{
    UserDefaults::standard()->remove(StartupMaintenance::didCleanColorSpansKey);
    // Far beyond twelve hours, so this archive alone cannot hold back the automatic backup. Only
    // the clean-up's new archive can do that.
    const QDateTime old(QDate(2020, 1, 1), QTime(8, 0));
    root.write(QStringLiteral(".backups/zavelo-manual-2020-01-01_080000.zip"), QByteArray("PK"));
    QFile byHand(root.filePath(QStringLiteral(".backups/zavelo-manual-2020-01-01_080000.zip")));
    ASSERT_TRUE(byHand.open(QIODevice::ReadWrite));
    ASSERT_TRUE(byHand.setFileTime(old, QFileDevice::FileModificationTime));
    byHand.close();

    runJobs(services());

    EXPECT_EQ(coordinator.state(), State::completed);
    EXPECT_EQ(backups.listBackups().size(), 2) << "the archive made by hand and one new archive";
}

TEST_F(StartupJobsTest, ABackupThatLeftSomethingOutSaysSoInTheWindow)
{
    // A named pipe and a symbolic link to it, neither of which the archive can take. They count
    // separately, which gives the 2 in the notice. The archive is still written, and the omission
    // is reported as a notice, not as a failure.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("pipe")), root.filePath(QStringLiteral("link"))));
    StartupCoordinator backupOnly;
    backupOnly.start(true, StartupJobs::make(services()).mid(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backupOnly.state() == State::completed; }, 60000));

    EXPECT_EQ(backups.listBackups().size(), 1);
    EXPECT_EQ(backupNotices, QStringList{QStringLiteral("自动备份未包含 2 项无法归档的内容，详见“设置 → 数据安全”")});
    EXPECT_TRUE(backupFailures.isEmpty());
}

// Whichever backup a start makes (on the first start the colour clean-up's safety backup, which
// the automatic backup then counts as its own), what it leaves out is told once: at the first
// start whose backups leave out something no earlier start's did, and not again while later
// backups leave out the same.
TEST_F(StartupJobsTest, WhatTheStartsBackupsLeaveOutIsToldOnceWhenSomethingIsNew)
{
    UserDefaults::standard()->remove(StartupMaintenance::didCleanColorSpansKey);
    const QString day = root.filePath(QStringLiteral("2024-05-01"));
    QDir().mkpath(day);
    const TempRoot elsewhere;
    elsewhere.write(QStringLiteral("photo.jpg"), QByteArray("jpg"));
    // The link's target is a real file outside the data root, so the link is not broken; it is
    // left out all the same.
    const auto link = [&](const QString &name) {
        ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("photo.jpg")), day + QLatin1Char('/') + name));
    };
    const auto pipe = [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(day + QStringLiteral("/pipe")).constData(), 0600), 0); };
    // The newest archive 13 hours old: the next start backs up again.
    const auto halfADayLater = [&] {
        // Ages every archive, not just the newest, because one recent archive would be enough to
        // make the next start skip its backup.
        for (const QFileInfo &archive : QDir(root.filePath(QStringLiteral(".backups"))).entryInfoList(QDir::Files)) {
            QFile file(archive.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-13 * 3600), QFileDevice::FileModificationTime));
        }
    };
    const auto notice = [](int count) {
        return QStringList{QStringLiteral("自动备份未包含 %1 项无法归档的内容，详见“设置 → 数据安全”").arg(count)};
    };
    struct Start {
        const char *name;
        std::function<void()> before;
        // The total in the folder after the start, not the number that this start made.
        qsizetype archives;
        QStringList notices;
    };
    // The order matters, since each start inherits the folder and the settings left by the one
    // before. A notice gives the full count, not just what is new: photo.jpg and the pipe make 2,
    // and adding scan.jpg makes 3. After a start that leaves nothing out, the returning pipe
    // counts as new and gives 1.
    const QList<Start> starts = {
        {"the first start: the safety backup leaves out a link and a pipe",
         [&] {
             link(QStringLiteral("photo.jpg"));
             pipe();
         },
         1, notice(2)},
        {"the next start makes no backup", [] {}, 1, {}},
        {"half a day later the same two are left out", halfADayLater, 2, {}},
        {"a new link", [&] { halfADayLater(); link(QStringLiteral("scan.jpg")); }, 3, notice(3)},
        {"everything taken away", [&] {
             halfADayLater();
             for (const char *name : {"photo.jpg", "scan.jpg", "pipe"})
                 ASSERT_TRUE(QFile::remove(day + QLatin1Char('/') + name));
         },
         3, {}},
        {"a pipe that comes back", [&] { halfADayLater(); pipe(); }, 3, notice(1)},
    };
    for (const Start &start : starts) {
        SCOPED_TRACE(start.name);
        start.before();
        // The fixture's hook appends to one list for all starts, so it is emptied to show this
        // start's notices alone.
        backupNotices.clear();
        // A process of its own: its own backup manager and maintenance.
        BackupManager startBackups(root.path(), 3);
        StartupMaintenance startMaintenance(paths, dayStore, startBackups, false);
        StartupCoordinator startCoordinator;
        StartupJobs::Services s = services();
        s.backupManager = &startBackups;
        s.maintenance = &startMaintenance;
        // The connection job accepts a missing watcher and the run still completes, so the shared
        // watcher is not started once per round.
        s.dataDirWatcher = nullptr;

        startCoordinator.start(true, StartupJobs::make(s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return startCoordinator.state() == State::completed; }, 60000));

        EXPECT_EQ(startBackups.listBackups().size(), start.archives);
        EXPECT_EQ(backupNotices, start.notices);
        EXPECT_TRUE(backupFailures.isEmpty());
    }
}

TEST_F(StartupJobsTest, FailingBackupIsLoggedUnderItsJobName)
{
    // Neither program exists, so the backup fails when zip is launched, whatever the data root
    // holds. The empty third argument means no callback before compression.
    BackupManager failing(root.path(), 3, {}, ZipToolKit::Programs{QStringLiteral("/nonexistent/zip"), QStringLiteral("/nonexistent/unzip")});
    StartupJobs::Services s = services();
    s.backupManager = &failing;

    runJobs(s);

    // A failed backup does not fail the run. The job writes its failure line first and then its
    // usual closing line, which is why two lines are expected below.
    EXPECT_EQ(coordinator.state(), State::completed);
    const QStringList lines = log.lines().filter(QStringLiteral("自动备份"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("com.corvane.Zavelo.app: 启动任务 自动备份 失败：")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("com.corvane.Zavelo.app: 启动任务 自动备份：")));
    // The window says so, with the reason: every guarded import now refuses to start.
    ASSERT_EQ(backupFailures.size(), 1);
    EXPECT_TRUE(backupFailures.first().startsWith(QStringLiteral("自动备份失败：无法启动 /nonexistent/zip")))
        << backupFailures.first().toStdString();
    EXPECT_TRUE(backupFailures.first().contains(QStringLiteral("“设置 → 数据安全”")));
    EXPECT_TRUE(backupNotices.isEmpty());
}

TEST_F(StartupJobsTest, CancellingDuringMaintenanceStopsItAndTheLaterJobs)
{
    // The colour clean-up's safety backup waits until the run has been cancelled.
    UserDefaults::standard()->remove(StartupMaintenance::didCleanColorSpansKey);
    putRecording(QStringLiteral("a.m4a"));
    std::atomic<bool> backupStarted = false;
    std::atomic<bool> cancelled = false;
    // Holds the backup just before compression, so the cancel always arrives in the middle of
    // maintenance. The hook has to run off the test's thread, as its loop would otherwise keep the
    // test from ever cancelling.
    beforeCompression = [&] {
        backupStarted = true;
        while (!cancelled)
            QThread::yieldCurrentThread();
        CancellationError::throwIfRequested();
    };

    coordinator.start(true, StartupJobs::make(services()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backupStarted.load(); }, 60000));
    // Cancel first, release second. The other way round, the hook could leave its loop and check
    // for cancellation before it was requested, and the backup would carry on.
    coordinator.cancel();
    cancelled = true;
    const QFuture<bool> reset = coordinator.resetAfterCancellation();
    // Polled while events are processed, not blocked on, so work posted to this thread in the
    // meantime can still run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset.isFinished(); }, 60000));

    EXPECT_TRUE(reset.result());
    EXPECT_EQ(jobLines(), QStringList()) << "a cancelled job logs nothing and the others never start";
    // The recording put in place above would have become a memo of this day had maintenance
    // reached it.
    EXPECT_TRUE(dayStore.listMemos(mayFirst).isEmpty()) << "the maintenance stopped before the recordings";
    EXPECT_TRUE(backups.listBackups().isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
}

} // namespace

TEST_F(StartupJobsTest, TheConnectionJobLooksForAnUpdateOnce)
{
    int checks = 0;
    StartupJobs::Services s = services();
    // services() leaves this hook unset, and the connection job completes without it in the other
    // tests.
    s.refreshAvailableUpdate = [&] { ++checks; };
    runJobs(s);
    EXPECT_EQ(coordinator.state(), State::completed);
    EXPECT_EQ(checks, 1);
}
