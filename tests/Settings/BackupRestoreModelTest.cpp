/*
 * Covers backing up and restoring a data folder through the settings' model, with real archives in
 * a temporary root. A restore runs in steps: choosing an archive reads its manifest and asks for
 * confirmation, performRestore() makes a safety backup and replaces the data, and a signal reports
 * the outcome. Maintenance is entered on the way and left again only when a failure has been
 * acknowledged; after a success it stays on. The last test steps the work by hand through a held
 * executor and then plays the next start of the program.
 */
#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/StartupRecovery.h"
#include "Settings/BackupRestoreModel.h"
#include "Settings/FileSizeText.h"
#include "support/HeldExecutor.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using StorageTestKit::day1;

namespace {

class BackupRestoreModelTest : public ::testing::Test {
protected:
    // A restore puts its folders beside the root: in the test's own folder.
    TempRoot root{QStringLiteral("ZaveloData")};
    // Keeps three archives, the number the backup message and the pruning test below rely on.
    BackupManager backups{root.path(), 3};
    // Records each call in order, so a test can tell entering maintenance (true) from leaving it
    // (false) and notice a repeated call.
    QList<bool> maintenance;
    int rebuilds = 0;

    // The manager is passed by address and has to outlive the model. An executor is given when a
    // test wants to decide itself when the work runs.
    std::unique_ptr<BackupRestoreModel> makeModel(BackupManager &manager, WorkExecutor *executor = nullptr)
    {
        BackupRestoreModel::Services services;
        services.backups = &manager;
        services.executor = executor;
        services.onMaintenance = [this](bool active) { maintenance.append(active); };
        services.rebuildIndex = [this] { ++rebuilds; };
        // Asks the coordinator shared for the fixture's root, the same one the restore test checks
        // for frozen writes.
        services.isFrozen = [this] { return DataWriteCoordinator::shared(root.path()).isFrozen(); };
        return std::make_unique<BackupRestoreModel>(std::move(services));
    }
    QString archivePath(const QString &name) const { return QDir(backups.backupsDir()).filePath(name); }
    // Chooses the archive and confirms, as the picker and the alert do.
    void chooseAndConfirm(BackupRestoreModel &model, const QString &path)
    {
        // The spy exists before the archive is chosen, so the request cannot slip past it. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        QSignalSpy asked(&model, &BackupRestoreModel::restoreConfirmationRequested);
        model.chooseArchive(path);
        ASSERT_TRUE(asked.wait(30000));
        model.performRestore();
    }
};

} // namespace

TEST(FileSizeTextTest, FormatsBytesKilobytesAndMegabytes)
{
    // The unit is chosen from the byte count before rounding: 1048575 is still below a megabyte,
    // and 1023.999 KB rounds to "1024.0 KB". Megabytes are the largest unit, so 5 GB reads 5120.0
    // MB, and a negative count falls under the plain bytes.
    const QList<std::pair<qint64, QString>> cases{
        {0, QStringLiteral("0 B")},
        {1023, QStringLiteral("1023 B")},
        {1024, QStringLiteral("1.0 KB")},
        {1536, QStringLiteral("1.5 KB")},
        {1048575, QStringLiteral("1024.0 KB")},
        {1048576, QStringLiteral("1.0 MB")},
        {5LL * 1024 * 1024 * 1024, QStringLiteral("5120.0 MB")},
        {-5, QStringLiteral("-5 B")},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(FileSizeText::format(bytes), text) << bytes;
}

TEST_F(BackupRestoreModelTest, ABackupReportsTheRetentionAndOnlyFiveArchivesAreListed)
{
    // Six archives, one more than the list shows. Their content is no real ZIP, so listing must
    // work without opening them.
    for (int i = 0; i < 6; ++i)
        root.write(QStringLiteral(".backups/hand-%1.zip").arg(i), QByteArray("x"));
    auto model = makeModel(backups);
    EXPECT_EQ(model->recentArchives().size(), 5);
    EXPECT_EQ(model->recentArchives().first().name, QStringLiteral("hand-5.zip"));

    QSignalSpy result(model.get(), &BackupRestoreModel::backupResultReady);
    model->runImmediateBackup();
    // The flag is set before the call returns, which keeps the state right while the backup runs
    // in the background.
    EXPECT_TRUE(model->isBackingUp());
    ASSERT_TRUE(result.wait(30000));
    // The 3 in the message is the retention the manager was built with.
    EXPECT_EQ(result.first().first().toString(), QStringLiteral("已完成一份新的备份（自动备份保留最近 3 份）"));
    EXPECT_FALSE(model->isBackingUp());
}

TEST_F(BackupRestoreModelTest, TheConfirmationNamesTheVersionWithItsBuildWhenTheArchiveHasOne)
{
    BackupManifest manifest = BackupManifest::make(BackupArchiveKind::automatic, QDateTime::currentDateTime(),
                                                   QStringLiteral("/home/a/ZaveloData"), false);
    manifest.appVersion = QStringLiteral("4.3.0");
    // The line breaks belong to the expected text: they prove that the version line ends right
    // after the number, with no empty brackets when there is no build.
    for (const auto &[build, line] : {std::pair{QStringLiteral("57"), QStringLiteral("\n版本：4.3.0 (57)\n")},
                                      std::pair{QString(), QStringLiteral("\n版本：4.3.0\n")}}) {
        manifest.buildNumber = build;
        const QString text = BackupRestoreModel::confirmationText(manifest);
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
    }
}

TEST_F(BackupRestoreModelTest, AnotherProgramsManifestAndAMissingOneAreRefusedBeforeAnyConfirmation)
{
    // A well-formed manifest apart from the program's name, so the refusal can come from that name
    // alone.
    BackupManifest foreign =
        BackupManifest::make(BackupArchiveKind::automatic, QDateTime::currentDateTime(), root.path(), false);
    foreign.appName = QStringLiteral("Other");
    root.write(QStringLiteral("other/ZaveloBackupManifest.json"), foreign.toJson());
    root.write(QStringLiteral("other/note.txt"), QByteArray("x"));
    const QString other = root.filePath(QStringLiteral("other.zip"));
    QProcess zip;
    zip.setWorkingDirectory(root.filePath(QStringLiteral("other")));
    // Run inside the folder with a bare file name, so the manifest lies at the top level of the
    // archive.
    zip.start(QStringLiteral("/usr/bin/zip"), {QStringLiteral("-q"), other, QStringLiteral("ZaveloBackupManifest.json")});
    ASSERT_TRUE(zip.waitForFinished());
    const QString bare = root.filePath(QStringLiteral("bare.zip"));
    // The second archive holds just the note and no manifest, which leads to the other message.
    zip.start(QStringLiteral("/usr/bin/zip"), {QStringLiteral("-q"), bare, QStringLiteral("note.txt")});
    ASSERT_TRUE(zip.waitForFinished());

    auto model = makeModel(backups);
    QSignalSpy result(model.get(), &BackupRestoreModel::backupResultReady);
    QSignalSpy asked(model.get(), &BackupRestoreModel::restoreConfirmationRequested);
    model->chooseArchive(other);
    ASSERT_TRUE(result.wait(30000));
    EXPECT_EQ(result.last().first().toString(), QStringLiteral("所选文件不是 Zavelo 备份。"));
    model->chooseArchive(bare);
    ASSERT_TRUE(result.wait(30000));
    EXPECT_TRUE(result.last().first().toString().startsWith(QStringLiteral("读取备份信息失败：ZIP 中未找到")));
    // Neither archive got as far as the question, and no path is left waiting for a later
    // performRestore().
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(model->pendingRestorePath().has_value());
}

TEST_F(BackupRestoreModelTest, AFailedSafetyBackupLeavesTheDataAndMaintenance)
{
    StorageTestKit::put(root, day1, StorageTestKit::memo(1, QStringLiteral("旧的")));
    backups.backup();
    const QString archive = archivePath(backups.listBackups().first().name);
    // The data now differs from the archive, so a restore that had replaced even this one memo
    // would show in the snapshot.
    StorageTestKit::put(root, day1, StorageTestKit::memo(1, QStringLiteral("现在的")));
    const auto before = StorageTestKit::snapshot(root);

    // The callback throws during the safety backup, and its text becomes the reason in the failure
    // message. The archive itself was made by the working manager and is sound.
    BackupManager failing(root.path(), 3, [] { throw std::runtime_error("磁盘已满"); });
    auto model = makeModel(failing);
    QSignalSpy result(model.get(), &BackupRestoreModel::restoreFailed);
    chooseAndConfirm(*model, archive);
    EXPECT_TRUE(model->isRestoring());
    ASSERT_TRUE(result.wait(30000));
    EXPECT_EQ(result.first().first().toString(), QStringLiteral("导入失败：磁盘已满"));
    // Leaving the maintenance reruns the start-up jobs, whose automatic backup fails the
    // same way: its alert waits until the restore's reason has been read.
    EXPECT_EQ(maintenance, QList<bool>{true}) << "the reason first";
    EXPECT_TRUE(model->isRestoring());
    // Acknowledging the failure is what leaves maintenance and ends the restoring state; a second
    // call must not report leaving again.
    model->endFailedRestore();
    EXPECT_EQ(maintenance, (QList<bool>{true, false}));
    EXPECT_FALSE(model->isRestoring());
    model->endFailedRestore();
    EXPECT_EQ(maintenance, (QList<bool>{true, false})) << "once";
    EXPECT_EQ(StorageTestKit::snapshot(root), before);
}

TEST_F(BackupRestoreModelTest, ARestoreOfTheOldestSystemArchiveFreezesWritesAndOnlyOffersToQuit)
{
    StorageTestKit::put(root, day1, StorageTestKit::memo(1, QStringLiteral("备份里的")));
    for (int i = 0; i < 3; ++i)
        backups.backup();
    // The safety backup prunes to three: the oldest archive is the one it would delete.
    const QString oldest = archivePath(backups.listBackups().last().name);
    // Written after the backups, so finding the old text at the end proves that the restore took
    // place.
    StorageTestKit::put(root, day1, StorageTestKit::memo(1, QStringLiteral("之后写的")));

    auto model = makeModel(backups);
    QSignalSpy done(model.get(), &BackupRestoreModel::restoreSucceeded);
    QSignalSpy failed(model.get(), &BackupRestoreModel::restoreFailed);
    chooseAndConfirm(*model, oldest);
    ASSERT_TRUE(done.wait(60000)) << (failed.isEmpty() ? "" : failed.first().first().toString().toStdString());
    EXPECT_EQ(done.first().first().toString(), BackupRestoreModel::restoredMessage);
    // There is no closing false: after a success the model stays in maintenance and restoring, and
    // writes stay frozen, until the program quits.
    EXPECT_EQ(maintenance, QList<bool>{true});
    EXPECT_TRUE(model->isRestoring());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(DataWriteCoordinator::shared(root.path()).isFrozen());
    EXPECT_TRUE(root.read(StorageTestKit::dayRelative(day1, QStringLiteral("001.md"))).contains("备份里的"));
}

// A restore that succeeded is told by its alert: the restore's lock beside the root goes only
// once the alert has been answered, and off the calling thread. A process that ends while the
// alert shows, however soon after it was asked for, leaves the telling to the next start; one
// whose alert was answered leaves nothing for a start to tell.
TEST_F(BackupRestoreModelTest, ARestoreIsMarkedToldOnlyOnceItsAlertIsAnswered)
{
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "the alert answered" : "the process ended while the alert showed");
        // Each round has its own root, because the frozen writes and the lock file of a finished
        // restore belong to the root they were made for.
        const TempRoot home{QStringLiteral("ZaveloData")};
        StorageTestKit::put(home, day1, StorageTestKit::memo(1, QStringLiteral("备份里的")));
        // Optional, so that it can be destroyed in the middle of the round, after the model that
        // points to it.
        std::optional<BackupManager> manager(std::in_place, home.path(), 3);
        const QString archive = manager->backup().archivePath;
        HeldExecutor executor;
        auto model = makeModel(*manager, &executor);
        const QDir beside = QFileInfo(home.path()).dir();
        const auto notes = [&] {
            // The lock names begin with a dot, so they are listed only with the Hidden filter.
            return beside.entryList({QStringLiteral(".zavelo-staging-*.lock")}, QDir::Files | QDir::Hidden);
        };

        QSignalSpy asked(model.get(), &BackupRestoreModel::restoreConfirmationRequested);
        model->chooseArchive(archive);
        // Nothing runs until the executor is told to; the wait afterwards lets the event loop
        // bring the outcome to the model.
        executor.runAll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 30000));
        QSignalSpy done(model.get(), &BackupRestoreModel::restoreSucceeded);
        model->performRestore();
        executor.runPosted();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty(); }, 30000));
        // Whatever the restore still had queued runs now, so the lock found next is there on
        // purpose and not because its removal was still waiting.
        executor.runAll();
        EXPECT_EQ(notes().size(), 1) << "untold while the alert shows";
        if (answered) {
            // The call only queues the removal: the lock is still there right after it and gone
            // once the executor has run.
            model->markRestoreTold();
            EXPECT_EQ(notes().size(), 1) << "removed off the calling thread";
            executor.runAll();
            EXPECT_EQ(notes(), QStringList());
        }

        // The process ends.
        model.reset();
        manager.reset();
        // The first start tells of the finished restore if the alert went unanswered. Telling it
        // uses it up, so the start after that has nothing to say in either round.
        const QString told = StartupRecovery::prepareRoot(DiskPaths(home.path())).value_or(QString());
        if (answered)
            EXPECT_EQ(told, QString());
        else
            EXPECT_TRUE(told.contains(QStringLiteral("恢复已经完成"))) << told.toStdString();
        EXPECT_EQ(StartupRecovery::prepareRoot(DiskPaths(home.path())).value_or(QString()), QString())
            << "the next start";
    }
}
