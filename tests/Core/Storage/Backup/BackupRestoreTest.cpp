/*
 * Runs whole restores on a real data root in a temporary folder and checks the files left behind,
 * the message given and whether writes are frozen. A test builds an archive with ZipFixture,
 * writes it beside the root, passes it to BackupManager::restore() and compares the tree with a
 * snapshot taken earlier. A refused, stopped or rolled-back restore must leave the root as it was
 * and writes open. A completed one swaps the data, keeps the old in a rescue folder and freezes
 * writes, as does a rollback that fails.
 */
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Backup/BackupRestorer.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/StartupRecovery.h"
#include "BackupFixtures.h"
#include "support/ProcessStopGuard.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/stat.h>

namespace {

// Provides a data root holding one sample of each kind of content that a restore treats
// differently: journal files, configuration, version history, the update folder and old backups.
// Every test gets a fresh instance, so one that ends with writes frozen does not hand its files on
// to the next.
class BackupRestoreTest : public ::testing::Test {
protected:
    BackupRestoreTest() : dataRoot(temp.filePath("ZaveloData")), manager(dataRoot, 3)
    {
        write("2024-03-05/001.md", BackupFixtures::memoText("the day before"));
        write("2024-03-05/photo.png", "png");
        write("_config/tags.yaml", "tags: []\n");
        write(".versions/by-id/AB/1.md", "old version");
        write(".updates/request.json", "{}");
        write(".backups/zavelo-manual-2024-01-01_000000.zip", "PK");
    }

    // Paths here are relative to the data root, whereas temp.read() and temp.write() start one
    // level higher and need the ZaveloData/ prefix.
    void write(const QString &relative, const QByteArray &content) { temp.write("ZaveloData/" + relative, content); }

    // An archive that passes every check: our manifest and one readable memo.
    ZipFixture restorableArchive() const
    {
        return ZipFixture()
            .manifest(BackupFixtures::manifestJson())
            .folder("2024-04-01")
            .file("2024-04-01/001.md", BackupFixtures::memoText("restored"))
            .file("2024-04-01/a.png", "png");
    }

    // Puts the archive beside the data root and not inside it, so that writing it does not alter
    // the tree the tests compare.
    QString archiveAt(const ZipFixture &archive, const QString &name = "chosen.zip") const
    {
        const QString path = temp.filePath(name);
        archive.writeTo(path);
        return path;
    }

    QStringList rescueFolders() const
    {
        // Rescue folders begin with a dot, so without QDir::Hidden the list would be empty even
        // when one exists.
        return QDir(temp.path()).entryList({".zavelo-rescue-*"}, QDir::Dirs | QDir::Hidden);
    }

    // Asks the coordinator shared for this root, the same one through which the tests try to write
    // after a restore.
    bool frozen() const { return DataWriteCoordinator::shared(dataRoot).isFrozen(); }

    // A listing of the data root, of the folder beside it and of their staging and rescue
    // folders: what a stopped or refused restore must leave as it was.
    QStringList besideRoot() const
    {
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Runs a restore that must fail and returns its message.
    QString failingRestore(const QString &archive)
    {
        // Only ZaveloError is turned into a message. An exception outside that family escapes and
        // fails the test, so it cannot pass for an ordinary refusal.
        try {
            manager.restore(archive);
        } catch (const ZaveloError &error) {
            return error.message();
        }
        // Reached when nothing was thrown. The text equals no expected message, so an unwanted
        // success shows up as a readable mismatch.
        return QStringLiteral("(restored)");
    }

    // Has to stay the first member: dataRoot and manager are built from it in order of
    // declaration, and it is destroyed after them.
    TempRoot temp;
    const QString dataRoot;
    BackupManager manager;
};

} // namespace

TEST_F(BackupRestoreTest, RefusedArchivesLeaveTheDataRootUntouched)
{
    // One snapshot serves all attempts, since none of them may change the root; the first row that
    // does is the one reported.
    const auto original = BackupFixtures::tree(dataRoot);
    const QByteArray manifest = BackupFixtures::manifestJson();
    const QByteArray memo = BackupFixtures::memoText("restored");
    // Five rows share this message, which does not name the offending entry.
    const QString unsafe = "恢复失败：备份含不安全路径或嵌套备份";

    // Apart from the rows about the memos themselves, each archive also holds a readable memo, so
    // the refusal must come from the flaw in the label. The oversized entry unpacks to 4 << 20 =
    // 4194304 zero bytes against a recorded 1000, and the entry count is one above the limit,
    // which gives the 1000001 in its message.
    const struct {
        const char *what;
        ZipFixture archive;
        QString message;
    } cases[] = {
        {"no manifest", ZipFixture().file("2024-04-01/001.md", memo),
         "ZIP 中未找到 ZaveloBackupManifest.json，可能不是 Zavelo 备份文件。"},
        {"format version 2", ZipFixture().manifest(BackupFixtures::manifestJson({{"schemaVersion", 2}})).file("2024-04-01/001.md", memo),
         "恢复失败：备份身份或格式版本不支持"},
        {"other layout", ZipFixture().manifest(BackupFixtures::manifestJson({{"rootStyle", "folder"}})).file("2024-04-01/001.md", memo),
         "恢复失败：备份身份或格式版本不支持"},
        {"other application", ZipFixture().manifest(BackupFixtures::manifestJson({{"appName", "Notes"}})).file("2024-04-01/001.md", memo),
         "恢复失败：备份身份或格式版本不支持"},
        {"parent component", ZipFixture().manifest(manifest).file("2024-04-01/../../x.md", memo), unsafe},
        {"absolute path", ZipFixture().manifest(manifest).file("/tmp/x.md", memo), unsafe},
        {"backslash", ZipFixture().manifest(manifest).file("2024-04-01\\001.md", memo), unsafe},
        {"nested backups", ZipFixture().manifest(manifest).file("2024-04-01/001.md", memo).file("2024-04-01/.backups/a.zip", "PK"), unsafe},
        {"planted update request", ZipFixture().manifest(manifest).file("2024-04-01/001.md", memo).file(".updates/request.json", "{}"), unsafe},
        {"symbolic link", ZipFixture().manifest(manifest).file("2024-04-01/001.md", memo).symbolicLink("2024-04-01/a.png", "/etc/passwd"),
         "恢复失败：备份包含符号链接，已停止恢复"},
        {"memo without frontmatter", ZipFixture().manifest(manifest).file("2024-04-01/007.md", "just words"),
         "恢复失败：备份含无法读取的笔记：007.md"},
        {"unclosed frontmatter", ZipFixture().manifest(manifest).file("2024-04-01/001.md", memo).file("2024-04-02/002.md", "---\ntime: \"09:30\"\n"),
         "恢复失败：备份含无法读取的笔记：002.md"},
        {"no memo at all", ZipFixture().manifest(manifest).file("_config/tags.yaml", "tags: []\n").file("2024-04-01/a.png", "png"),
         "恢复失败：备份中没有可恢复的笔记，当前数据未替换"},
        // Passes the integrity test and the listing's size: only the unpacking can tell.
        {"an entry larger than it declares",
         ZipFixture().manifest(manifest).file("2024-04-01/001.md", memo).deflated("2024-04-01/a.png", QByteArray(4 << 20, '\0'), 1000),
         "恢复失败：解压失败：“2024-04-01/a.png”解压后比它记录的大小更大"},
        // Made on Windows: a folder by its attributes, which would come out empty.
        {"a folder holding data",
         ZipFixture().manifest(manifest).file("2024-04-01/001.md", memo).dosEntry("2024-04-01/photos", "picture", 0x10),
         "恢复失败：解压失败：压缩包已损坏：“2024-04-01/photos”标为文件夹，却含有数据"},
        // Refused from the end record alone, before any tool walks the entries.
        {"more entries than a backup holds", restorableArchive().claimingEntries(BackupRestorer::maxEntries + 1),
         "恢复失败：压缩包有 1000001 个条目，超过了 1000000 个的上限"},
    };
    // The same manager takes every row in turn, so a refusal must also leave it usable: if one row
    // left writes frozen, the next would fail with another error than its own.
    for (const auto &c : cases) {
        EXPECT_EQ(failingRestore(archiveAt(c.archive)), c.message) << c.what;
        EXPECT_EQ(BackupFixtures::tree(dataRoot), original) << c.what;
        EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty()) << c.what;
    }

    // Begins like a ZIP entry but has no directory of entries. Only the start of the message is
    // compared, because the exit code after it comes from the tool.
    temp.write("broken.zip", QByteArray("PK\x03\x04 this is not a whole archive"));
    EXPECT_TRUE(failingRestore(temp.filePath("broken.zip")).startsWith("备份校验失败，压缩包可能损坏 (exit code: "));

    // A limit of 10 bytes provokes the lack of space without filling a disk. It stays set on this
    // manager, so this has to come after the table, whose archives would otherwise be refused for
    // their size. The needed size in the middle of the message is left out of the comparison.
    manager.setMaxRestoredBytes(10);
    const QString noRoom = failingRestore(archiveAt(restorableArchive()));
    EXPECT_TRUE(noRoom.startsWith("恢复失败：磁盘空间不足：备份解压后需要 ") && noRoom.endsWith("，磁盘只剩 10 B"))
        << noRoom.toStdString();

    EXPECT_EQ(BackupFixtures::tree(dataRoot), original);
    EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
    // After a refusal the old data is still the current data, so writing to it must stay possible.
    EXPECT_FALSE(frozen());
}

// The form zip tools write for large journals, with every size in the ZIP64 field.
TEST_F(BackupRestoreTest, AnArchiveInZip64FormIsRestored)
{
    // A refusal would throw out of the test here, so the reads below only have to show that the
    // content came through whole.
    manager.restore(archiveAt(restorableArchive().zip64()));
    EXPECT_EQ(temp.read("ZaveloData/2024-04-01/001.md"), BackupFixtures::memoText("restored"));
    EXPECT_EQ(temp.read("ZaveloData/2024-04-01/a.png"), "png");
}

TEST_F(BackupRestoreTest, RestoringOwnBackupSwapsTheDataKeepsOldArchivesAndFreezesWrites)
{
    manager.backup();
    // The archive is copied out of the data root because the restore moves that whole folder, and
    // a path inside it would change place midway.
    const QString archive = temp.filePath("picked.zip");
    // The pattern matches automatic archives only, so the manual one from the fixture is not
    // counted and exactly one is left.
    const QStringList own = QDir(dataRoot + "/.backups").entryList({"zavelo-auto-*.zip"}, QDir::Files);
    ASSERT_EQ(own.size(), 1);
    ASSERT_TRUE(QFile::copy(dataRoot + "/.backups/" + own.first(), archive));
    // Taken right after the backup, this is the state the restore must bring back. The folders
    // that do not come from the archive are taken out of it further down.
    auto expected = BackupFixtures::tree(dataRoot);

    // Later work that the restore is meant to undo.
    write("2024-03-05/002.md", BackupFixtures::memoText("written after the backup"));
    // With one memo added and one picture deleted, the restore has to undo a change in each
    // direction.
    QFile::remove(dataRoot + "/2024-03-05/photo.png");
    manager.backup(); // as the settings window does before a restore
    // Listed after the second backup: archives newer than the chosen one must survive the restore
    // too.
    const QStringList archivesBefore = QDir(dataRoot + "/.backups").entryList(QDir::Files);

    manager.restore(archive);

    // The archive's content plus the manifest; the old backups folder carried over;
    // version history and update folder stay with the rescued data.
    for (auto it = expected.begin(); it != expected.end();) {
        // erase() returns the entry after the removed one, so only the other branch advances;
        // doing both would skip an entry.
        if (it.key().startsWith(".versions") || it.key().startsWith(".updates") || it.key().startsWith(".backups"))
            it = expected.erase(it);
        else
            ++it;
    }
    auto restored = BackupFixtures::tree(dataRoot);
    EXPECT_TRUE(restored.contains("ZaveloBackupManifest.json"));
    // The manifest is unpacked along with the data but was not in the root when the snapshot was
    // taken, so it has to go before the comparison.
    restored.remove("ZaveloBackupManifest.json");
    EXPECT_EQ(QDir(dataRoot + "/.backups").entryList(QDir::Files), archivesBefore);
    // Only the backups are removed on this side. If version history or the update folder turned up
    // in the restored root, the comparison below would fail.
    for (auto it = restored.begin(); it != restored.end();) {
        if (it.key().startsWith(".backups"))
            it = restored.erase(it);
        else
            ++it;
    }
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(temp.read("ZaveloData/2024-03-05/photo.png"), "png");
    EXPECT_FALSE(QFileInfo::exists(dataRoot + "/2024-03-05/002.md"));

    const QStringList rescues = rescueFolders();
    // Stops the test here because first() on an empty list is undefined.
    ASSERT_EQ(rescues.size(), 1);
    const QString rescue = temp.filePath(rescues.first());
    EXPECT_EQ(temp.read(rescues.first() + "/.versions/by-id/AB/1.md"), "old version");
    // The rescue folder holds the root as it was just before the restore, so the memo written
    // after the backup is not lost.
    EXPECT_TRUE(QFileInfo::exists(rescue + "/2024-03-05/002.md"));

    EXPECT_TRUE(frozen());
    // Even a write that does nothing is refused, so the freeze does not depend on what is written.
    EXPECT_THROW(DataWriteCoordinator::shared(dataRoot).write([] {}), DataWriteCoordinator::WriteError);
    // EXPECT_THROW cannot look into the exception, and the kind matters here: maintenance says
    // that the root is frozen, not that the archive was bad.
    try {
        manager.restore(archive);
        FAIL() << "a second restore must wait for a restart";
    } catch (const DataWriteCoordinator::WriteError &error) {
        EXPECT_EQ(error.kind(), DataWriteCoordinator::WriteError::Kind::maintenance);
    }
}

TEST_F(BackupRestoreTest, AFailedSwapStepPutsTheOriginalRootBackByteForByte)
{
    const QString archive = archiveAt(restorableArchive());
    const auto original = BackupFixtures::tree(dataRoot);
    // Each round lets the restore run up to one step and breaks it there, so the rollback is tried
    // from three different states of the disk.
    for (const auto step : {BackupManager::RestoreStep::saveOriginal, BackupManager::RestoreStep::installRestored,
                            BackupManager::RestoreStep::preserveBackups}) {
        QList<BackupManager::RestoreStep> reached;
        // The hook refers to this round's own variables, so it is valid only until the round ends;
        // the next one sets a new hook before it restores.
        manager.setBeforeRestoreStep([&](BackupManager::RestoreStep current) {
            reached.append(current);
            if (current == step)
                throw ZaveloError(QStringLiteral("磁盘已拔出"));
        });
        // The cause thrown by the hook must appear after the prefix, so the user learns both that
        // the data is kept and why the restore failed.
        EXPECT_EQ(failingRestore(archive), "恢复失败：已保留原数据：磁盘已拔出") << int(step);
        // The broken step is the last one reported, so neither a later step nor the rollback calls
        // the hook again.
        EXPECT_EQ(reached.last(), step);
        EXPECT_EQ(BackupFixtures::tree(dataRoot), original) << int(step);
        EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty()) << int(step);
        // The data is back in its place, so writes must be open again; a lasting freeze would also
        // spoil the next round.
        EXPECT_FALSE(frozen());
    }
}

TEST_F(BackupRestoreTest, AFailedRollbackFreezesWritesAndNamesTheRescueFolder)
{
    const QString archive = archiveAt(restorableArchive());
    const auto original = BackupFixtures::tree(dataRoot);
    // At this step the original has already been moved to the rescue folder and its place is
    // empty. The new folder gets a subfolder because POSIX rename() can replace an empty directory
    // but not a filled one.
    manager.setBeforeRestoreStep([&](BackupManager::RestoreStep step) {
        if (step != BackupManager::RestoreStep::installRestored)
            return;
        // Something takes the data root's place, so the data cannot move back.
        QDir().mkpath(dataRoot + "/squatter");
        throw ZaveloError(QStringLiteral("磁盘已拔出"));
    });

    const QString message = failingRestore(archive);
    const QStringList rescues = rescueFolders();
    ASSERT_EQ(rescues.size(), 1);
    const QString rescue = temp.filePath(rescues.first());
    // The journal now exists only in the rescue folder, so the message has to give its full path.
    EXPECT_TRUE(message.startsWith("恢复失败：自动回滚失败。请停止使用并保留救援目录：" + rescue + "。"))
        << message.toStdString();
    EXPECT_EQ(BackupFixtures::tree(rescue), original);
    // Unlike after a successful rollback, writes stay frozen: whatever now stands at the root's
    // path is not the user's data.
    EXPECT_TRUE(frozen());
    // The rescue folder has to stay, but the unpacked copy is of no more use and must be gone even
    // though the rollback failed.
    EXPECT_FALSE(BackupFixtures::workFoldersBeside(dataRoot).join(' ').contains(".zavelo-staging-"));
}

// With the data root a symbolic link to the real folder, the restored data lands where the
// link points, the old backups move along, and the link stays a link.
TEST_F(BackupRestoreTest, ALinkedDataRootIsRestoredWhereItLeadsAndStaysALink)
{
    // The manager was built while the root was still a plain folder, so it can learn of the link
    // only when the restore runs.
    const QString real = temp.filePath("disk/ZaveloData");
    QDir().mkpath(temp.filePath("disk"));
    // The folder disk has to exist by now, as rename() does not create missing parents. The link
    // can take the old name only after this move has freed it.
    ASSERT_TRUE(QDir().rename(dataRoot, real));
    ASSERT_TRUE(QFile::link(real, dataRoot));
    const QString archive = archiveAt(restorableArchive());

    manager.restore(archive);

    // A swap done on the link itself would have moved it away and left a plain folder under its
    // name.
    EXPECT_TRUE(QFileInfo(dataRoot).isSymLink());
    EXPECT_EQ(QFileInfo(dataRoot).symLinkTarget(), real);
    EXPECT_TRUE(temp.read("disk/ZaveloData/2024-04-01/001.md").contains("restored"));
    EXPECT_TRUE(QFileInfo::exists(real + "/.backups/zavelo-manual-2024-01-01_000000.zip")) << "the old backups came along";
    // Searched beside the real folder, since rescueFolders() looks only beside the link.
    const QStringList rescues = QDir(temp.filePath("disk")).entryList({".zavelo-rescue-*"}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(rescues.size(), 1) << "the rescue folder lies beside the real folder";
    EXPECT_TRUE(temp.read("disk/" + rescues.first() + "/2024-03-05/001.md").contains("the day before"));
    EXPECT_TRUE(rescueFolders().isEmpty()) << "nothing was moved beside the link";
    EXPECT_TRUE(frozen());
}

// A stop during a restore stops the tool it runs on the write queue's thread, whether it
// reaches the restore's own thread or the manager, or comes as the quit's, and leaves the data
// root as it was. A quit does not wait for the staging folder's removal: the folder stays
// with its lock, and the next start removes both.
TEST_F(BackupRestoreTest, AStoppedRestoreStopsItsToolAndLeavesTheRootAsItWas)
{
    // The script opens the pipe for reading and writing at once, so the opening does not block and
    // the read sees no end of file. Only calls with -t first hang; others go on to the real unzip,
    // so the restore gets as far as its integrity test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp.filePath("fifo")).constData(), 0600), 0);
    // The integrity test waits up to 30 s on a pipe nobody writes to, in the tool's own
    // process, and marks the end: a tool that is stopped never writes "finished".
    BackupFixtures::writeScript(temp.filePath("test-hangs"),
                                "[ \"$1\" = -t ] && exec /bin/bash -c 'echo $$ > \"$0/pid.tmp\" && mv \"$0/pid.tmp\" "
                                "\"$0/pid\"; read -t 30 <> \"$0/fifo\"; : > \"$0/finished\"' "
                                    + QFile::encodeName(temp.path()) + "\nexec /usr/bin/unzip \"$@\"\n");
    const QString archive = archiveAt(restorableArchive());
    const auto original = BackupFixtures::tree(dataRoot);

    enum class Stop { interruption, byManager, quit };
    for (const Stop stop : {Stop::interruption, Stop::byManager, Stop::quit}) {
        SCOPED_TRACE(int(stop));
        // ProcessStop is shared by the whole process, so a quit requested in one round must not
        // outlast it, not even when an ASSERT leaves the test early.
        const ProcessStopGuard withdraw;
        // A pid file from the round before would end the wait below at once, and the stop could
        // then come before the new tool runs. The file named finished is not removed, as no round
        // may create it.
        QFile::remove(temp.filePath("pid"));
        BackupManager restoring(dataRoot, 3, {}, {"/usr/bin/zip", temp.filePath("test-hangs")});
        QString outcome;
        // An exception that escaped the thread would end the whole test program, so each is turned
        // into text. CancellationError is caught first because the handlers are tried in order and
        // the general one could take it. The outcome is read only after wait().
        QThread *worker = QThread::create([&] {
            try {
                restoring.restore(archive);
                outcome = "restored";
            } catch (const CancellationError &) {
                outcome = "stopped";
            } catch (const std::exception &error) {
                outcome = QString::fromUtf8(error.what());
            }
        });
        worker->start();
        // The script writes its pid to another name and then renames the file, so once pid exists
        // it is complete. The result is only noted here: leaving the test now would abandon a
        // running thread that uses local variables.
        const bool toolStarted = QTest::qWaitFor([&] { return temp.exists("pid"); }, 30000);
        if (stop == Stop::byManager)
            restoring.stop();
        else if (stop == Stop::quit)
            ProcessStop::shared().request();
        else
            worker->requestInterruption();
        // Deleting a QThread that still runs aborts the program, so the wait has to come first.
        worker->wait();
        delete worker;
        ASSERT_TRUE(toolStarted);

        EXPECT_EQ(outcome, "stopped");
        EXPECT_FALSE(temp.exists("finished")) << "the tool is stopped, not waited for";
        // Signal 0 is not delivered; kill() only reports whether the process exists. A child that
        // ended but was not waited for still counts as existing, so the restore must also have
        // collected it. An unreadable pid would become 0, the test's own process group, and fail
        // the check.
        EXPECT_NE(::kill(pid_t(temp.read("pid").trimmed().toInt()), 0), 0) << "the tool is gone";
        EXPECT_EQ(BackupFixtures::tree(dataRoot), original);
        EXPECT_FALSE(frozen());
        if (stop == Stop::quit) {
            const QStringList left = BackupFixtures::workFoldersBeside(dataRoot);
            ASSERT_EQ(left.size(), 2) << "the staging folder and its lock";
            EXPECT_TRUE(left.at(0).startsWith(".zavelo-staging-"));
            EXPECT_EQ(left.at(1), left.at(0) + ".lock");
            // The request is taken back first, because the new manager plays the next start of the
            // application, where no quit is pending.
            ProcessStop::shared().withdraw();
            BackupManager(dataRoot, 3).removeLeftovers();
        }
        // For the other two stops nothing was cleaned up by the test, so here the restore itself
        // must have removed its folder and lock.
        EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
    }
}

// A restore that completed keeps its lock beside the root until the user has been told: when
// its process ends before, the next start tells the restore completed and where the journal
// from before it is; once told, no start says anything of it.
TEST(CompletedRestoreTest, IsToldOnceByItsAlertOrElseByTheNextStart)
{
    for (const bool toldByItsAlert : {false, true}) {
        SCOPED_TRACE(toldByItsAlert ? "told by its alert" : "its process ended untold");
        // A new home in each round gives it a root path of its own, as the completed restore of
        // the first round leaves that root's writes frozen in this process.
        const TempRoot home;
        const QString root = home.filePath("ZaveloData");
        home.write("ZaveloData/2024-03-05/001.md", BackupFixtures::memoText("before"));
        const QString archive = home.filePath("chosen.zip");
        ZipFixture()
            .manifest(BackupFixtures::manifestJson())
            .folder("2024-04-01")
            .file("2024-04-01/001.md", BackupFixtures::memoText("restored"))
            .writeTo(archive);
        {
            // The inner block ends the manager's life before prepareRoot() is called, which stands
            // for the process ending and the application starting again.
            BackupManager restoring(root, 3);
            restoring.restore(archive);
            if (toldByItsAlert) {
                // Taking the record and marking it told are separate calls. Both happen inside the
                // block, so the matter is settled before the next start looks for it.
                const std::optional<BackupRestorer::Completed> completed = restoring.takeCompletedRestore();
                ASSERT_TRUE(completed);
                completed->markTold();
            }
        }

        const std::optional<QString> told = StartupRecovery::prepareRoot(DiskPaths(root));
        const QStringList rescues = QDir(home.path()).entryList({".zavelo-rescue-*"}, QDir::Dirs | QDir::Hidden);
        ASSERT_EQ(rescues.size(), 1);
        if (toldByItsAlert) {
            // No value and an empty text both count as saying nothing.
            EXPECT_EQ(told.value_or(QString()), QString());
        } else {
            ASSERT_TRUE(told);
            EXPECT_TRUE(told->contains("恢复已经完成")) << told->toStdString();
            // The message gives the resolved path, so the expected one is made canonical as well;
            // the temporary folder may itself be reached through a link.
            EXPECT_TRUE(told->contains(QFileInfo(home.path()).canonicalFilePath() + '/' + rescues.first()))
                << told->toStdString();
        }
        // In the untold round the start above has just told the user, and that alone must settle
        // it: a second start stays silent in both rounds.
        EXPECT_EQ(StartupRecovery::prepareRoot(DiskPaths(root)).value_or(QString()), QString()) << "the next start";
        // Neither start may undo the restore or take its data for leftovers.
        EXPECT_EQ(home.read("ZaveloData/2024-04-01/001.md"), BackupFixtures::memoText("restored"));
    }
}
