/*
 * Runs StartupMaintenance on a data root in a temporary folder and checks the Result, the memos on
 * disk, the archives, the user defaults and the log. A test first lays down files and default
 * keys, then builds a BackupManager with the limit, hook or zip programs it needs, and runs the
 * maintenance, often twice to imitate the next start. Result holds whether data changed, how many
 * recordings were restored and, where a safety backup was made, what that left out. The flag under
 * didCleanColorSpansKey links the runs: once it is set, the colour clean-up and its backup are
 * skipped.
 */
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/SchemaMigrator.h"
#include "Core/Storage/StartupMaintenance.h"
#include "Core/Storage/SyncCalls.h"
#include "support/LogCapture.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <utility>

namespace {

using StorageTestKit::memo;
using StorageTestKit::put;

const QDate mayFirst(2024, 5, 1);
// The clean-up drops the span tags and keeps their text, which leaves 红字正文.
const QString colouredBody = QStringLiteral("<span style=\"color: #FF0000\">红字</span>正文");

// A data root with its day store and backup manager, user defaults of its own, and the
// lines of the "app" category logged while the test runs.
class StartupMaintenanceTest : public ::testing::Test {
protected:
    // The order matters: the paths are built from the root and the store from the paths, and the
    // root is destroyed after both.
    TempRoot root;
    DiskPaths paths{root.path()};
    DayStore dayStore{paths};
    LogCapture log;

    void SetUp() override
    {
        // Must come before clear(), which empties whatever store standard() returns at that
        // moment.
        usePrivateUserDefaults();
        UserDefaults::standard()->clear();
    }

    StartupMaintenance::Result run(BackupManager &backups)
    {
        // A new object for each call, as at a new start. The last argument says whether this
        // process holds the root; with false, what a dead process left is not touched.
        return StartupMaintenance(paths, dayStore, backups, false).run();
    }

    // The "app" lines of the maintenance itself (the backups log their own timings).
    QStringList appLines() const
    {
        // The filter also drops the error about a failed safety backup, since that contains 备份; a
        // test that expects it reads the critical lines instead.
        QStringList result;
        for (const QString &line : log.lines())
            if (line.startsWith(QLatin1String("com.corvane.Zavelo.app: ")) && !line.contains(QStringLiteral("备份")))
                result.append(line.mid(24));
        return result;
    }

    int archiveCount(const BackupManager &backups) const { return backups.listBackups().size(); }

    // A recording file in a day folder with the given modification time.
    void putRecording(const QDate &day, const QString &name, const QDateTime &modified)
    {
        const QString relative = StorageTestKit::dayRelative(day, name);
        root.write(relative, QByteArray("m4a"));
        QFile file(root.filePath(relative));
        // setFileTime() needs an open file, and ReadWrite opens it without truncating it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // A missing key yields an invalid value, which toBool() turns into false, so a clean-up that
    // never ran reads as not done.
    static bool flagSet() { return UserDefaults::standard()->value(StartupMaintenance::didCleanColorSpansKey).toBool(); }
};

TEST_F(StartupMaintenanceTest, TidyRootChangesNothingAndCleansColoursOnlyOnce)
{
    put(root, StorageTestKit::day1, memo(1, QStringLiteral("纯文本")));
    for (const QString &key : StartupMaintenance::legacyDefaultsKeys())
        UserDefaults::standard()->setValue(key, true);
    // With room for three archives, an unwanted second one would show in the count instead of
    // pushing out the first.
    BackupManager backups(root.path(), 3);

    // The safety backup left nothing out.
    EXPECT_EQ(run(backups), (StartupMaintenance::Result{false, 0, QList<BackupLeftOut>{}}));
    EXPECT_EQ(appLines(), QStringList{QStringLiteral("无遗留颜色标记")});
    // The flag is set even though there was no markup to remove; otherwise the next start would
    // back up again.
    EXPECT_TRUE(flagSet());
    EXPECT_EQ(archiveCount(backups), 1) << "a safety backup before the first clean-up";
    for (const QString &key : StartupMaintenance::legacyDefaultsKeys())
        EXPECT_FALSE(UserDefaults::standard()->contains(key)) << key.toStdString();

    // The next start makes no backup for the clean-up and logs nothing.
    EXPECT_EQ(run(backups), (StartupMaintenance::Result{false, 0}));
    EXPECT_EQ(archiveCount(backups), 1);
    // The log gathers both runs, so a count still at one means that the second run added nothing.
    EXPECT_EQ(appLines().size(), 1);
}

TEST_F(StartupMaintenanceTest, ColourMarkupAndOldSchemasAreUpgradedAndReported)
{
    put(root, StorageTestKit::day1, memo(1, colouredBody));
    Memo old = memo(2, QStringLiteral("旧格式"));
    // Without an id and a schema version the memo looks like one in the old format, which the
    // migration has to upgrade.
    old.memoId.reset();
    old.schemaVersion.reset();
    put(root, StorageTestKit::day1, old);
    BackupManager backups(root.path(), 3);

    EXPECT_EQ(run(backups), (StartupMaintenance::Result{true, 0, QList<BackupLeftOut>{}}));

    const QList<Memo> memos = dayStore.listMemos(StorageTestKit::day1);
    ASSERT_EQ(memos.size(), 2);
    // Memos are listed with the highest number first, so index 1 is memo 1 with the colours and
    // index 0 is the old memo 2.
    EXPECT_EQ(memos[1].body, QStringLiteral("红字正文"));
    EXPECT_EQ(memos[0].schemaVersion, Memo::currentSchemaVersion);
    // Of the two memos, number 2 had no schema version and is upgraded, while number 1 is already
    // current and is skipped.
    EXPECT_EQ(appLines(), (QStringList{QStringLiteral("清理颜色标记：<private> 条 memo"),
                                       QStringLiteral("Schema 迁移：1 条升级，1 条跳过，0 条失败")}));
}

TEST_F(StartupMaintenanceTest, LegacyDayFilesBecomeMemoFiles)
{
    // An empty frontmatter and two time headings: each heading starts a memo, which gives the 1
    // day and 2 memos of the log line.
    root.write(QStringLiteral("2024/03/2024-03-05.md"), QByteArrayLiteral("---\n---\n## 09:00\n第一条\n## 10:00\n第二条\n"));
    BackupManager backups(root.path(), 3);

    const StartupMaintenance::Result result = run(backups);

    EXPECT_TRUE(result.changed);
    EXPECT_EQ(dayStore.listMemos(QDate(2024, 3, 5)).size(), 2);
    ASSERT_FALSE(appLines().isEmpty());
    EXPECT_EQ(appLines().first(), QStringLiteral("数据迁移完成：1 天，2 条 memo"));
}

TEST_F(StartupMaintenanceTest, StrayRecordingsBecomeVoiceMemosInFileNameOrder)
{
    // The later name is written first and has the earlier time, so neither the order of writing
    // nor the times can pass for the order by name. By name, a-rec takes number 2 and b-rec number
    // 3, after the existing memo 1.
    putRecording(mayFirst, QStringLiteral("b-rec.m4a"), QDateTime(mayFirst, QTime(8, 5)));
    putRecording(mayFirst, QStringLiteral("a-rec.m4a"), QDateTime(mayFirst, QTime(21, 40)));
    putRecording(mayFirst, QStringLiteral("kept.mp3"), QDateTime(mayFirst, QTime(7, 0)));
    // Memo 1 lists kept.mp3, so that recording is not a stray one. The picture below belongs to no
    // memo but is not a recording, so the restored count stays at 2.
    put(root, mayFirst, memo(1, QStringLiteral("有录音"), {QStringLiteral("kept.mp3")}));
    root.write(StorageTestKit::dayRelative(mayFirst, QStringLiteral("stray.png")), QByteArray("png"));
    UserDefaults::standard()->setValue(StartupMaintenance::didCleanColorSpansKey, true);
    BackupManager backups(root.path(), 3);

    EXPECT_EQ(run(backups), (StartupMaintenance::Result{true, 2}));

    const QList<Memo> memos = dayStore.listMemos(mayFirst); // highest number first
    ASSERT_EQ(memos.size(), 3);
    struct Expected {
        int seqNumber;
        QString attachment;
        QString time;
    };
    // A restored memo takes its time from the file's modification time, so 8:05 becomes "08:05".
    const Expected expected[] = {{3, "b-rec.m4a", "08:05"}, {2, "a-rec.m4a", "21:40"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Memo &restored = memos[i];
        EXPECT_EQ(restored.seqNumber, expected[i].seqNumber);
        EXPECT_EQ(restored.attachments(), QStringList{expected[i].attachment});
        EXPECT_EQ(restored.time, expected[i].time);
        EXPECT_EQ(restored.body, QStringLiteral("2024-05-01"));
        EXPECT_EQ(restored.tags, QStringList{QStringLiteral("语音")});
        EXPECT_EQ(restored.source, QStringLiteral("zavelo"));
        EXPECT_EQ(restored.schemaVersion, 2);
        EXPECT_TRUE(restored.memoId && restored.memoId->startsWith(QLatin1String("memo_")));
    }
    EXPECT_EQ(archiveCount(backups), 0) << "the clean-up already ran once";
    // The recordings now belong to memos, so a second run finds no stray ones.
    EXPECT_EQ(run(backups), (StartupMaintenance::Result{false, 0})) << "restored once only";
}

TEST_F(StartupMaintenanceTest, FailedBackupSkipsTheCleanUpButNotTheRest)
{
    put(root, StorageTestKit::day1, memo(1, colouredBody));
    putRecording(mayFirst, QStringLiteral("rec.m4a"), QDateTime(mayFirst, QTime(9, 0)));
    // Programs that do not exist make the backup fail, while the store itself stays writable.
    BackupManager backups(root.path(), 3, {}, ZipToolKit::Programs{QStringLiteral("/nonexistent/zip"), QStringLiteral("/nonexistent/unzip")});

    // The change reported here is the restored recording; the coloured memo is left as it was.
    EXPECT_EQ(run(backups), (StartupMaintenance::Result{true, 1}));

    EXPECT_EQ(dayStore.listMemos(StorageTestKit::day1).first().body, colouredBody);
    EXPECT_FALSE(flagSet()) << "the next start tries again";
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    // Only the start is compared, because the reason for the failure follows it.
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("com.corvane.Zavelo.app: 清理前备份失败，跳过颜色标记清理：")));
    EXPECT_EQ(dayStore.listMemos(mayFirst).size(), 1);
}

TEST_F(StartupMaintenanceTest, FrozenRootLogsEveryRestorationAndStillEnds)
{
    putRecording(mayFirst, QStringLiteral("a.m4a"), QDateTime(mayFirst, QTime(9, 0)));
    putRecording(mayFirst, QStringLiteral("b.wav"), QDateTime(mayFirst, QTime(9, 1)));
    for (const QString &key : StartupMaintenance::legacyDefaultsKeys())
        UserDefaults::standard()->setValue(key, 1);
    // The freeze applies to the coordinator shared under this root's path, which is the one the
    // store's writes meet, so both restorations are refused.
    DataWriteCoordinator::shared(root.path()).freeze();
    BackupManager backups(root.path(), 3);

    EXPECT_EQ(run(backups), (StartupMaintenance::Result{false, 0}));

    const QString maintenance = Logger::privateValue(DataWriteCoordinator::WriteError::maintenance().message());
    // Filtered by its text, so the check does not depend on what other steps log as errors on a
    // frozen root.
    QStringList restorationErrors = log.lines(QtCriticalMsg).filter(QStringLiteral("录音恢复失败："));
    // Two equal lines, one for each recording: the first failure does not keep the second from
    // being tried.
    EXPECT_EQ(restorationErrors, (QStringList{"com.corvane.Zavelo.app: 录音恢复失败：" + maintenance,
                                              "com.corvane.Zavelo.app: 录音恢复失败：" + maintenance}));
    // The old keys are in the user defaults and not in the root, so the freeze does not stop their
    // removal.
    for (const QString &key : StartupMaintenance::legacyDefaultsKeys())
        EXPECT_FALSE(UserDefaults::standard()->contains(key));
}

TEST_F(StartupMaintenanceTest, CancellationDuringTheBackupEndsTheRun)
{
    putRecording(mayFirst, QStringLiteral("rec.m4a"), QDateTime(mayFirst, QTime(9, 0)));
    UserDefaults::standard()->setValue(StartupMaintenance::legacyDefaultsKeys().first(), true);
    // The hook throws while the backup is being made. A cancellation leaves run() as an exception,
    // whereas a failed backup is logged and the remaining steps go on.
    BackupManager backups(root.path(), 3, [] { throw CancellationError(); });

    EXPECT_THROW(run(backups), CancellationError);

    EXPECT_TRUE(dayStore.listMemos(mayFirst).isEmpty()) << "no recording restored";
    // The key is still there because the run ended before the step that removes the old keys.
    EXPECT_TRUE(UserDefaults::standard()->contains(StartupMaintenance::legacyDefaultsKeys().first()));
    EXPECT_FALSE(flagSet());
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty()) << "a cancellation is not a failure";
}

// A quit during the colour clean-up ends the run after its safety backup; the next start
// resumes the clean-up behind that archive instead of making a second one.
TEST_F(StartupMaintenanceTest, AColourCleanUpStoppedByAQuitResumesBehindItsFirstBackup)
{
    put(root, StorageTestKit::day1, memo(1, colouredBody));
    // A second memo leaves work for the next run, as the quit comes with the first write.
    put(root, StorageTestKit::day2, memo(1, colouredBody));
    // The hook captures this pointer by reference; it is assigned below, before the thread starts
    // and the hook can use it.
    QThread *maintenance = nullptr;
    bool cancelled = false;
    // Once the first backup has been tested, the first memo the clean-up writes brings the
    // quit.
    bool quitArmed = true;
    BackupManager backups(root.path(), 3, [&] {
        // exchange() returns true once, so later backups through this manager do not ask for
        // another interruption.
        if (std::exchange(quitArmed, false))
            SyncCalls::beforeNext([&] { maintenance->requestInterruption(); });
    });
    // The run needs a thread of its own, since requestInterruption() has no effect on the main
    // thread.
    maintenance = QThread::create([&] {
        try {
            run(backups);
        } catch (const CancellationError &) {
            cancelled = true;
        }
    });
    maintenance->start();
    // The thread must have ended before it is deleted, and waiting for it also makes `cancelled`
    // readable here without a lock.
    maintenance->wait();
    delete maintenance;
    ASSERT_TRUE(cancelled);
    ASSERT_FALSE(flagSet());
    ASSERT_EQ(archiveCount(backups), 1);

    // The Result has no list of files left out, because the resumed run relies on the earlier
    // archive and makes none.
    EXPECT_EQ(run(backups), (StartupMaintenance::Result{true, 0}));
    EXPECT_EQ(archiveCount(backups), 1) << "the clean-up's first backup still stands";
    EXPECT_TRUE(flagSet());
    for (const QDate &day : {StorageTestKit::day1, StorageTestKit::day2})
        EXPECT_EQ(dayStore.listMemos(day).first().body, QStringLiteral("红字正文"));
    // The key holds the path of the archive behind an unfinished clean-up, so it goes once the
    // clean-up is complete.
    EXPECT_FALSE(UserDefaults::standard()->contains(StartupMaintenance::colorCleanUpBackupKey));

    // A clean-up whose backup is gone meanwhile backs up again.
    UserDefaults::standard()->setValue(StartupMaintenance::didCleanColorSpansKey, false);
    // Puts back the state of an interrupted clean-up, but with a path where no archive lies. The
    // run then makes its own, and the count goes from 1 to 2.
    UserDefaults::standard()->setValue(StartupMaintenance::colorCleanUpBackupKey,
                                       root.filePath(QStringLiteral(".backups/gone.zip")));
    run(backups);
    EXPECT_EQ(archiveCount(backups), 2);
}

// Before anything else, and only while this process holds the root, what a process that
// died left is put right: the memo it was moving to the trash is listed there, its
// surplus archive is gone, and the views are told to reload. (Its temporary files go
// before, as soon as the application holds the root: ZaveloAppTest.)
TEST_F(StartupMaintenanceTest, WhatADeadProcessLeftIsPutRightFirstWhileTheRootIsHeld)
{
    // Keeps the colour clean-up and its safety backup out, so the archive count depends on the
    // recovery alone.
    UserDefaults::standard()->setValue(StartupMaintenance::didCleanColorSpansKey, true);
    // The root in a folder of its own: backups' work folders lie beside it.
    const DiskPaths held(root.filePath(QStringLiteral("data")));
    DayStore store(held);
    const Memo trashed = memo(3, QStringLiteral("on its way to the trash"));
    // An unfinished move to the trash: the meta file holds the day and the number. Finishing it
    // lists the entry as 2024-03-05_003, without the .pending- prefix.
    root.write(QStringLiteral("data/.trash/.pending-2024-03-05_003/meta.txt"), QByteArray("2024-03-05,3"));
    root.write(QStringLiteral("data/.trash/.pending-2024-03-05_003/memo.md"),
               MemoStore::markdownDocument(trashed).toUtf8());
    // The limit is one archive and two are written below, so one is surplus.
    BackupManager backups(held.rootPath(), 1);
    for (int day = 1; day <= 2; ++day)
        root.write(QStringLiteral("data/.backups/")
                       + BackupFolder::uniqueArchiveName(BackupArchiveKind::automatic,
                                                         QDateTime(QDate(2024, 1, day), QTime(8, 0))),
                   QByteArray("PK"));

    EXPECT_EQ(StartupMaintenance(held, store, backups, false).run(), (StartupMaintenance::Result{false, 0}));
    EXPECT_TRUE(store.listTrash().isEmpty()) << "a root another process may hold is left alone";

    // The same root, now as its holder. The result is a change although no recording was restored,
    // because the recovery itself counts as one.
    EXPECT_EQ(StartupMaintenance(held, store, backups, true).run(), (StartupMaintenance::Result{true, 0}));
    const QList<DayStore::TrashEntry> trash = store.listTrash();
    ASSERT_EQ(trash.size(), 1);
    EXPECT_EQ(trash.first().memo, trashed);
    EXPECT_EQ(trash.first().trashSubdir, QStringLiteral("2024-03-05_003"));
    EXPECT_EQ(archiveCount(backups), 1);
}

} // namespace
