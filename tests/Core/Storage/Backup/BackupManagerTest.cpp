/*
 * Runs BackupManager against temporary data roots with the real zip and unzip, or with scripts in
 * their place, and checks what is archived, what is reported and what stays on disk. A backup
 * copies or links the root into a snapshot beside it, calls an optional hook, compresses and tests
 * the archive, moves it into place and prunes older ones; the tests break in at these points
 * through the hook, the flush counter, thread interruption or a process quit. Leftovers of work
 * that was cut short are then handed to removeLeftovers, as the next start would do. The process
 * stop, the access and link refusals and the sync hooks are shared by the whole process, so a test
 * that sets one has to take it back.
 */
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/DecodingError.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Backup/ZipToolKit.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/SyncCallsInterposer.h"
#include "AccessRefusalInterposer.h"
#include "LinkRefusalInterposer.h"
#include "BackupFixtures.h"
#include "support/LogCapture.h"
#include "support/ProcessEndWatch.h"
#include "support/ProcessStopGuard.h"
#include "support/StandInParent.h"
#include "support/TempRoot.h"
#include "support/TinyFileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

// Gives the standard output as lines and ignores the exit code, so an archive that unzip cannot
// read comes back as an empty list. The wait has no time limit.
QStringList unzipLines(const QStringList &arguments)
{
    QProcess unzip;
    unzip.start(QStringLiteral("/usr/bin/unzip"), arguments);
    unzip.waitForFinished(-1);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The file entries of an archive, sorted (folder entries left out).
QStringList fileEntries(const QString &archive)
{
    // -Z1 prints one bare entry name per line, without the header and totals of the usual listing.
    QStringList entries = unzipLines({"-Z1", archive});
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const QString &e) { return e.endsWith('/'); }),
                  entries.end());
    // Sorting goes by character code: the dot comes before digits, digits before capitals and
    // capitals before the underscore. The expected lists in the tests are written in that order.
    entries.sort();
    return entries;
}

// The snapshot folder of the backup in progress beside `root`, or nothing.
QString snapshotBeside(const QString &root)
{
    // cleanPath drops a trailing slash; with one, dir() would give the root itself instead of its
    // parent.
    const QDir parent = QFileInfo(QDir::cleanPath(root)).dir();
    for (const QString &name : BackupFixtures::workFoldersBeside(root)) {
        // The names beside the root include the work folder's lock file as well, so the one that
        // really holds a snapshot folder is looked for.
        if (QFileInfo(parent.filePath(name + "/snapshot")).isDir())
            return parent.filePath(name + "/snapshot");
    }
    return {};
}

// Tells whether two paths are hard links to one file: the same inode on the same device. lstat
// does not follow a symbolic link, so a link to the file does not count as the file. A path that
// cannot be examined gives false.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::lstat(QFile::encodeName(a).constData(), &first) == 0
        && ::lstat(QFile::encodeName(b).constData(), &second) == 0 && first.st_ino == second.st_ino
        && first.st_dev == second.st_dev;
}

// Gives each test a data root inside a temporary folder. The root is one level down, so the work,
// staging and rescue folders a backup or restore puts beside it also land in that temporary
// folder. The temporary folder must stay declared before dataRoot, whose value is built from it.
class BackupManagerTest : public ::testing::Test {
protected:
    BackupManagerTest() : dataRoot(temp.filePath("ZaveloData")) { QDir().mkpath(dataRoot); }

    void write(const QString &relative, const QByteArray &content) { temp.write("ZaveloData/" + relative, content); }
    QString backupsDir() const { return dataRoot + "/.backups"; }
    QStringList backupsFolderEntries() const
    {
        // Hidden is needed to see partial archives, whose names begin with a dot; without it a
        // leftover would go unnoticed.
        return QDir(backupsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }
    // The one archive the system made, or nothing when there is not exactly one.
    QString onlyArchive(const BackupManager &manager) const
    {
        // Counts only names the system gives. Archives placed by hand are ignored, while two
        // system archives give an empty string just as none does, so a test that expects one fails
        // in both cases.
        QStringList own;
        for (const auto &file : manager.listBackups()) {
            if (BackupFolder::isSystemArchiveName(file.name))
                own.append(backupsDir() + "/" + file.name);
        }
        return own.size() == 1 ? own.first() : QString();
    }
    void placeArchive(const QString &name, const QDateTime &modified) const
    {
        // Two bytes are enough content, because these files are listed, dated and pruned but not
        // opened as zips. The time is set after the write, which would otherwise renew it.
        QDir().mkpath(backupsDir());
        QFile file(backupsDir() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK");
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    TempRoot temp;
    const QString dataRoot;
};

} // namespace

TEST_F(BackupManagerTest, AnEmptyRootGivesAnArchiveHoldingOnlyAFreshManifest)
{
    LogCapture log;
    BackupManager manager(dataRoot, 3);
    manager.setBuildNumber(QStringLiteral("57"));
    // One second of room for a creation time kept in whole seconds: a backup begun at 09:30:15.700
    // and recorded as 09:30:15 would otherwise seem to precede its own start.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    manager.backup();

    const QString archive = onlyArchive(manager);
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_TRUE(BackupFolder::isSystemArchiveName(QFileInfo(archive).fileName()));
    EXPECT_EQ(fileEntries(archive), QStringList{"ZaveloBackupManifest.json"});
    const BackupManifest manifest = manager.readManifest(archive);
    EXPECT_EQ(manifest.sourcePath, dataRoot);
    EXPECT_EQ(manifest.buildNumber, QStringLiteral("57")) << "the build it was made by";
    EXPECT_TRUE(manifest.isRestorable());
    EXPECT_GE(manifest.createdAt, before);
    EXPECT_LE(manifest.createdAt, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
    // Hidden names are counted too, so this also shows that no partial archive was left next to
    // the finished one.
    EXPECT_EQ(backupsFolderEntries().size(), 1);

    bool logged = false;
    // The duration differs from run to run, so only the text before it and the unit after it are
    // compared.
    for (const QString &line : log.lines(QtInfoMsg))
        logged |= line.startsWith("com.corvane.Zavelo.app: 备份副本写入占用：") && line.endsWith(" ms");
    EXPECT_TRUE(logged);
}

TEST_F(BackupManagerTest, TheArchiveHoldsTheRootWithItsModesAndTimesButNotWhatIsLeftOut)
{
    write("2024-03-05/001.md", "memo");
    write("2024-03-05/语音 1.m4a", "audio");
    // The Finder file and the partial archive are left out inside a day folder as well, not just
    // at the top of the root.
    write("2024-03-05/.DS_Store", "x");
    write("2024-03-05/.zavelo-archive-0A.partial", "x");
    write(".DS_Store", "x");
    write(".trash/2024-03-05-001/memo.md", "trashed");
    write(".drafts/quick-input.json", "{}");
    write("_config/tags.yaml", "tags: []");
    write("_config/old/.versions/kept.txt", "deeper folders of that name stay");
    // Only the .versions folder directly under the root is left out. The one below _config/old,
    // written just above, has to be in the archive.
    write(".versions/by-id/AB/1.md", "version");
    write(".updates/request.json", "{}");
    write(".backups/zzz-by-hand.zip", "PK");
    // A file in the root under the manifest's own name, as an unpacked archive would leave it. The
    // archive must hold the new manifest in its place, which the last check of this test confirms.
    write("ZaveloBackupManifest.json", "old manifest");
    // Temporary files of writes in progress, or of a process that died.
    write("2024-03-05/.zavelo-0123456789abcdef.tmp", "half a memo");
    write("_config/.zavelo-fedcba9876543210.tmp", "half a setting");
    const QString photo = dataRoot + "/2024-03-05/photo.png";
    write("2024-03-05/photo.png", "png");
    QFile::setPermissions(photo, QFile::ReadOwner | QFile::WriteOwner);
    const QDateTime photoTime(QDate(2023, 7, 1), QTime(8, 15, 30));
    {
        // The time is set last, since writing the content would replace it with the present.
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(photoTime, QFileDevice::FileModificationTime));
    }

    BackupManager manager(dataRoot, 3);
    manager.backup();
    const QString archive = onlyArchive(manager);
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_EQ(fileEntries(archive),
              (QStringList{".drafts/quick-input.json", ".trash/2024-03-05-001/memo.md", "2024-03-05/001.md",
                           "2024-03-05/photo.png", "2024-03-05/语音 1.m4a", "ZaveloBackupManifest.json",
                           "_config/old/.versions/kept.txt", "_config/tags.yaml"}));

    // unzip puts back the modes and times stored in the archive, so the unpacked photo shows what
    // zip recorded.
    const QString unpacked = temp.filePath("unpacked");
    QProcess::execute("/usr/bin/unzip", {"-q", archive, "-d", unpacked});
    const QFileInfo restoredPhoto(unpacked + "/2024-03-05/photo.png");
    // The group and other read bits are in the mask although they are not expected: an archive
    // that widened 0600 to 0644 would fail here.
    EXPECT_EQ(restoredPhoto.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner);
    // zip keeps times to two seconds.
    EXPECT_LE(std::abs(restoredPhoto.lastModified().secsTo(photoTime)), 2);
    EXPECT_NE(temp.read("unpacked/ZaveloBackupManifest.json"), "old manifest");
}

TEST_F(BackupManagerTest, TheSnapshotLinksFilesWrittenWholeAndCopiesThoseWrittenInPlace)
{
    // Files the application only ever replaces by a new file are shared with the snapshot;
    // those written beside the queue or in place get a copy of their own.
    const struct {
        // Relative to the root, and used for the same file in the snapshot and in the unpacked
        // archive.
        const char *path;
        bool linked;
    } cases[] = {
        {"2024-03-05/001.md", true},       {"2024-03-05/photo.png", true},      {".trash/2024-03-05-001/memo.md", true},
        {"_config/tags.yaml", true},       {".drafts/quick-input.json", false}, {".drafts/recordings/voice.m4a", false},
        {".meta/feishu-log.jsonl", false},
    };
    for (const auto &entry : cases)
        write(entry.path, "before");

    QMap<QString, bool> linked;
    // Runs inside backup(), after the snapshot is complete and before zip starts. That is the one
    // moment when the snapshot can be compared with the root and the root changed beneath it.
    const BackupManager::BeforeCompression changeTheRoot = [&] {
        const QString snapshot = snapshotBeside(dataRoot);
        ASSERT_FALSE(snapshot.isEmpty());
        // This has to come before the writes below. Replacing 001.md gives the root a new inode,
        // after which a file that had been linked would look like a copy.
        for (const auto &entry : cases)
            linked[entry.path] = sameFile(dataRoot + "/" + entry.path, snapshot + "/" + entry.path);
        // The queue is free again: writes go on while zip reads the snapshot.
        FileKit::writeAtomically(dataRoot + "/2024-03-05/001.md", "after");
        // Appending changes the file's existing inode. Had the snapshot only linked these two, zip
        // would read "before and after" instead of "before".
        for (const char *appended : {".drafts/recordings/voice.m4a", ".meta/feishu-log.jsonl"}) {
            QFile file(dataRoot + "/" + appended);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(" and after");
        }
    };
    BackupManager manager(dataRoot, 3, changeTheRoot);
    manager.backup();
    for (const auto &entry : cases)
        EXPECT_EQ(linked.value(entry.path), entry.linked) << entry.path;

    const QString unpacked = temp.filePath("unpacked");
    QProcess::execute("/usr/bin/unzip", {"-q", onlyArchive(manager), "-d", unpacked});
    // All files read "before", for two reasons: a linked one kept its old inode when the root's
    // name moved to a new file, and a copied one has an inode of its own.
    for (const auto &entry : cases)
        EXPECT_EQ(temp.read(QStringLiteral("unpacked/") + entry.path), "before") << entry.path;
    EXPECT_EQ(temp.read("ZaveloData/2024-03-05/001.md"), "after");
    EXPECT_TRUE(snapshotBeside(dataRoot).isEmpty());
}

TEST_F(BackupManagerTest, WhereLinksAreRefusedTheSnapshotCopiesEveryFile)
{
    write("2024-03-05/001.md", "memo");
    write("2024-03-05/photo.png", "png");
    write("_config/tags.yaml", "tags: []");
    // The reasons a hard link may be refused: the target lies on another device, the file system
    // does not permit links, or the file already has as many as it can. Each must lead to a copy
    // instead of a failed backup.
    for (const int refusal : {EXDEV, EPERM, EMLINK}) {
        SCOPED_TRACE(refusal);
        // Gathered over all paths of a round, so one linked file is enough to fail it.
        bool anyLinked = false;
        const BackupManager::BeforeCompression look = [&] {
            const QString snapshot = snapshotBeside(dataRoot);
            for (const char *path : {"2024-03-05/001.md", "2024-03-05/photo.png", "_config/tags.yaml"})
                anyLinked |= sameFile(dataRoot + "/" + path, snapshot + "/" + path);
        };
        // With a limit of one, each round's backup prunes the archive of the round before, so the
        // first archive listed below is the one just made.
        BackupManager manager(dataRoot, 1, look);
        // The refusal applies to the whole process, so it is set around the backup alone and 0
        // lifts it again.
        LinkRefusal::refusal = refusal;
        manager.backup();
        LinkRefusal::refusal = 0;
        EXPECT_FALSE(anyLinked);
        const QString archive = backupsDir() + "/" + manager.listBackups().first().name;
        EXPECT_EQ(fileEntries(archive),
                  (QStringList{"2024-03-05/001.md", "2024-03-05/photo.png", "ZaveloBackupManifest.json",
                               "_config/tags.yaml"}));
    }
}

TEST_F(BackupManagerTest, WhatCannotBeArchivedIsLeftOutAndReportedInsteadOfFailingTheBackup)
{
    LogCapture log;
    write("2024-03-05/001.md", "memo");
    write("2024-03-05/secret.png", "png");
    // The mode still lets the owner read the file. The refusal comes from the interposer further
    // down, so the result does not depend on modes.
    QFile::setPermissions(dataRoot + "/2024-03-05/secret.png", QFile::ReadOwner | QFile::WriteOwner);
    write("2024-03-07/001.md", "in a folder nobody may list");
    temp.write("elsewhere/2024-03-06/001.md", QByteArray("outside the root"));
    write("_config/tags.yaml", "tags: []");
    // A link is left out even when it leads to a file of the same root that is archived under its
    // own name.
    ASSERT_TRUE(QFile::link(dataRoot + "/2024-03-05/001.md", dataRoot + "/2024-03-05/link.md"));
    ASSERT_TRUE(QFile::link(temp.filePath("elsewhere/2024-03-06"), dataRoot + "/2024-03-06"));
    // Opening a pipe that has no writer blocks, so a backup that tried to copy this entry like a
    // file would hang here. It has to be told apart by its type first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dataRoot + "/2024-03-05/pipe.md").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dataRoot + "/_config/display-config.yaml").constData(), 0600), 0);
    AccessRefusal::refuse(dataRoot + "/2024-03-07");
    AccessRefusal::refuse(dataRoot + "/2024-03-05/secret.png");

    BackupManager manager(dataRoot, 3);
    const BackupManager::Result result = manager.backup();
    // Lifted as soon as the backup returns, so that the checks below and the removal of the
    // temporary folder are not refused as well.
    AccessRefusal::clear();

    using Reason = BackupLeftOut::Reason;
    // In path order. The folder that could not be listed ends in a slash; the linked folder does
    // not, because the link itself is what was left out.
    const QList<BackupLeftOut> expected = {
        {"2024-03-05/link.md", Reason::symbolicLink}, {"2024-03-05/pipe.md", Reason::specialFile},
        {"2024-03-05/secret.png", Reason::unreadable}, {"2024-03-06", Reason::symbolicLink},
        {"2024-03-07/", Reason::unreadable},           {"_config/display-config.yaml", Reason::specialFile},
    };
    EXPECT_EQ(result.leftOut, expected);
    EXPECT_EQ(fileEntries(result.archivePath),
              (QStringList{"2024-03-05/001.md", "ZaveloBackupManifest.json", "_config/tags.yaml"}));
    EXPECT_FALSE(unzipLines({"-Z1", result.archivePath}).contains("2024-03-07/"))
        << "a folder that cannot be listed is not archived as an empty one";
    EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());

    const std::optional<BackupManager::Attempt> attempt = manager.lastAttempt();
    // Leaving something out is no failure: the attempt carries the same list as the result and no
    // failure text.
    ASSERT_TRUE(attempt.has_value());
    EXPECT_FALSE(attempt->failure.has_value());
    EXPECT_EQ(attempt->leftOut, expected);
    // With a limit of 2 the first two paths are named with their reasons, and the closing number
    // counts all six, not the four that remain.
    EXPECT_EQ(BackupLeftOut::describe(expected, 2),
              "2024-03-05/link.md（符号链接）、2024-03-05/pipe.md（特殊文件） 等 6 项");
    // Both the number of items and their paths are masked in the log, so neither can be read from
    // it.
    EXPECT_TRUE(log.lines(QtInfoMsg).contains("com.corvane.Zavelo.app: 备份未包含 <private> 项无法归档的内容：<private>"));
}

// A backups folder that is a link out of the root leads to files that are not the
// journal's: no archive is written there, and nothing there is pruned or cleared away.
TEST_F(BackupManagerTest, ABackupsFolderLinkedOutOfTheRootIsNeitherWrittenNorPruned)
{
    write("2024-03-05/001.md", "memo");
    // A second temporary folder, so the link leads away from the data root and from its parent
    // too.
    TempRoot outside;
    // Bait for a manager that follows the link: with a limit of one, two of these three archives
    // would be pruned. The partial archive and the zip temporary file below have names that the
    // leftover removal clears from a real backups folder.
    for (int day = 1; day <= 3; ++day)
        outside.write(
            BackupFolder::uniqueArchiveName(BackupArchiveKind::automatic, QDateTime(QDate(2024, 1, day), QTime(8, 0))),
            QByteArray("PK"));
    outside.write(".zavelo-archive-00000000-0000-0000-0000-0000000000A1.partial", QByteArray("PK"));
    outside.write("zi3Fq9aZ", QByteArray("half a zip"));
    ASSERT_TRUE(QFile::link(outside.path(), backupsDir()));
    const auto everything = [&] {
        return QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QStringList before = everything();

    BackupManager manager(dataRoot, 1);
    // Tried before the backup, and it must pass over the linked folder quietly: no exception is
    // expected here, unlike from backup().
    manager.removeLeftovers();
    EXPECT_EQ(everything(), before);

    // Stays empty when backup() does not throw, so the comparison below also fails if the backup
    // wrongly succeeds.
    QString message;
    try {
        manager.backup();
    } catch (const BackupError &error) {
        EXPECT_EQ(error.kind(), BackupError::Kind::snapshotFailed);
        // The reason stands alone here; message() puts the text for a failed snapshot in front of
        // it, as the comparison after the handler shows.
        EXPECT_EQ(error.reason(), "数据目录含符号链接，未生成可能无法恢复的归档");
        message = error.message();
    }
    EXPECT_EQ(message, "备份副本创建失败：数据目录含符号链接，未生成可能无法恢复的归档");
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
}

// What the file system refuses reaches the caller as it is, in its own words: the backup
// adds nothing to it. No archive and no work folder stay behind.
TEST_F(BackupManagerTest, FileSystemFailuresReachTheCallerUnchanged)
{
    const struct {
        const char *what;
        // Puts the obstacle in place once the root holds a memo. It receives the temporary folder
        // to write into and the root's full path, and each case uses just one of them.
        std::function<void(TempRoot &, const QString &)> arrange;
        FileError::Kind kind;
        QString message;
    } cases[] = {
        {"a plain file stands where the backups go",
         [](TempRoot &home, const QString &) { home.write("ZaveloData/.backups", QByteArray("a file")); },
         FileError::Kind::createFolderFailed, "无法创建文件夹“.backups”：路径中有一项不是文件夹"},
        {"the data root cannot be listed", [](TempRoot &, const QString &root) { AccessRefusal::refuse(root); },
         FileError::Kind::readFailed, "无法读取文件“ZaveloData”：没有访问权限"},
    };
    for (const auto &c : cases) {
        // A new folder for each case, so the obstacle of one cannot influence the next.
        TempRoot home;
        const QString root = home.filePath("ZaveloData");
        home.write("ZaveloData/2024-03-05/001.md", QByteArray("memo"));
        c.arrange(home, root);
        BackupManager manager(root, 3);
        std::optional<FileError> failure;
        try {
            manager.backup();
        } catch (const FileError &error) {
            // Kept for the checks after the handlers. Another exception is reported with its text
            // and leaves this empty, which ends the test at the ASSERT below.
            failure = error;
        } catch (const std::exception &error) {
            ADD_FAILURE() << c.what << ": " << error.what();
        }
        // Has to come before the checks: the refused path is the root itself, and looking for
        // leftovers and archives needs it readable.
        AccessRefusal::clear();
        ASSERT_TRUE(failure.has_value()) << c.what;
        EXPECT_EQ(failure->kind(), c.kind) << c.what;
        EXPECT_EQ(failure->message(), c.message) << c.what;
        EXPECT_TRUE(manager.listBackups().isEmpty()) << c.what;
        EXPECT_TRUE(BackupFixtures::workFoldersBeside(root).isEmpty()) << c.what;
    }
}

// A full disk fails the backup with the disk's own reason. The lock beside the work folder
// used to turn every refusal of its file into a general I/O error ("磁盘读写出错").
TEST(BackupOnAFullDisk, FailsWithTheDisksOwnReasonAndLeavesNothingBehind)
{
    // The body given to TinyFileSystem::run answers with one of these numbers and prints
    // unexpected errors to stderr. The check with its message is made afterwards, outside the
    // small file system.
    enum Outcome { refusedInItsOwnWords = 0, backedUp = 1, otherFailure = 2, leftSomethingBehind = 3 };
    // Writes blocks of 64 KB until one is refused. The file must lie on the small disk itself, and
    // the memo has to be written before it, or there would be no room for the memo.
    const auto fill = [](const QString &disk) {
        QFile filler(disk + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) > 0) {}
    };
    const struct {
        const char *what;
        const char *options;
        bool filled;
    } cases[] = {
        {"no space left", "size=256k", true},
        // The mount's folder, the root, its day folder and the memo take all four.
        {"no inode left", "size=256k,nr_inodes=4", false},
    };
    for (const auto &c : cases) {
        TempRoot disk;
        const QString root = disk.filePath("ZaveloData");
        const std::optional<int> outcome = TinyFileSystem::run(disk.path(), c.options, 0, [&] {
            disk.write("ZaveloData/2024-03-05/001.md", QByteArray("memo"));
            if (c.filled)
                fill(disk.path());
            BackupManager manager(root, 3);
            try {
                manager.backup();
                return backedUp;
            } catch (const FileError &error) {
                // Both have to fit: the system's code for a full disk and the message that names
                // it. A general read or write error counts as another failure, even when the full
                // disk caused it.
                if (error.systemCode() != ENOSPC || !error.message().endsWith(QStringLiteral("：磁盘空间不足"))) {
                    std::fprintf(stderr, "%s\n", error.what());
                    return otherFailure;
                }
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s\n", error.what());
                return otherFailure;
            }
            // Reached only after the expected refusal. A work folder beside the root or an archive
            // in the backups folder turns the result into leftSomethingBehind.
            return BackupFixtures::workFoldersBeside(root).isEmpty() && manager.listBackups().isEmpty()
                ? refusedInItsOwnWords
                : leftSomethingBehind;
        });
        // No value means the body could not be run on a file system of its own, so nothing was
        // learnt. The skip ends the whole test, not just this case.
        if (!outcome)
            GTEST_SKIP() << "this machine lets no test mount a file system of its own";
        EXPECT_EQ(*outcome, refusedInItsOwnWords) << c.what;
    }
}

TEST_F(BackupManagerTest, AFailedBackupIsTheLatestAttemptUntilOneSucceeds)
{
    write("2024-03-05/001.md", "memo");
    // Something that is no folder stands where the backups go.
    write(".backups", "a file");
    BackupManager manager(dataRoot, 3);
    // Before the first backup there is no attempt at all, which differs from an attempt without a
    // failure.
    EXPECT_FALSE(manager.lastAttempt().has_value());
    QString message;
    try {
        manager.backup();
    } catch (const ZaveloError &error) {
        message = error.message();
    }
    EXPECT_TRUE(message.startsWith("无法创建文件夹“.backups”")) << message.toStdString();
    ASSERT_TRUE(manager.lastAttempt().has_value());
    // Compares an optional with a string: it holds only when a failure is recorded and its text is
    // exactly what the caller was told.
    EXPECT_EQ(manager.lastAttempt()->failure, message);
    EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());

    // With the obstacle gone, the same manager must succeed and replace the recorded failure. A
    // new manager would prove nothing, as it starts without an attempt.
    QFile::remove(backupsDir());
    manager.backup();
    ASSERT_TRUE(manager.lastAttempt().has_value());
    EXPECT_FALSE(manager.lastAttempt()->failure.has_value());
    EXPECT_TRUE(manager.lastAttempt()->leftOut.isEmpty());
}

TEST_F(BackupManagerTest, KeepsItsNewestThreeArchivesAndLeavesHandPlacedOnesAlone)
{
    write("2024-03-05/001.md", "memo");
    QStringList older;
    for (int day = 1; day <= 3; ++day) {
        const QDateTime made(QDate(2024, 1, day), QTime(9, 0));
        // Newest first again: older[0] is January 3, older[1] January 2 and older[2] January 1.
        older.prepend(BackupFolder::uniqueArchiveName(BackupArchiveKind::automatic, made));
        placeArchive(older.first(), made);
    }
    // It lacks a UUID, so it is not a system archive and takes none of the three places. It lists
    // first because "manual" sorts after "auto" and the listing runs downwards by name.
    const QString handPlaced = "zavelo-manual-2099-01-01_000000.zip";
    placeArchive(handPlaced, QDateTime::currentDateTime());

    BackupManager manager(dataRoot, 3);
    manager.backup();
    QStringList listed;
    for (const auto &file : manager.listBackups())
        listed.append(file.name);
    // The hand-placed archive, the new one, and those of January 3 and 2. January 1 was the fourth
    // of the system's own and went.
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed[0], handPlaced);
    EXPECT_TRUE(BackupFolder::isSystemArchiveName(listed[1]));
    EXPECT_EQ(listed.mid(2), older.mid(0, 2));

    // Backups made in a row, within one second, still leave three, the last one among them.
    for (int i = 0; i < 3; ++i)
        manager.backup();
    listed.clear();
    for (const auto &file : manager.listBackups())
        listed.append(file.name);
    EXPECT_EQ(listed.size(), 4);
    EXPECT_EQ(listed[0], handPlaced);
    // Four backups have now been made and three are kept, so the last archive from January is
    // gone. Names made within one second differ only in their UUID, so the newest may sort lowest;
    // pruning has to spare it by name, not by place.
    EXPECT_FALSE(listed.contains(older[0]));
}

TEST_F(BackupManagerTest, BacksUpOnlyWhenTheNewestArchiveIsOldEnoughOrDatedInTheFuture)
{
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char *what;
        // Age in seconds. A negative one lies in the future: -172800 makes addSecs(172800), two
        // days ahead. No value means that no archive is placed.
        std::optional<qint64> newestAgeSeconds;
        bool backsUp;
    } cases[] = {
        {"no archive", std::nullopt, true},
        {"11 hours old", 11 * 3600, false},
        {"13 hours old", 13 * 3600, true},
        {"dated two days ahead", -2 * 86400, true},
    };
    for (const auto &c : cases) {
        TempRoot root;
        const QString data = root.filePath("data");
        QDir().mkpath(data + "/.backups");
        if (c.newestAgeSeconds) {
            const QDateTime made = now.addSecs(-*c.newestAgeSeconds);
            // The file stays empty: the decision rests on its name and its file time, not on its
            // content.
            QFile file(data + "/.backups/" + BackupFolder::uniqueArchiveName(BackupArchiveKind::automatic, made));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.setFileTime(made, QFileDevice::FileModificationTime));
        }
        BackupManager manager(data, 3);
        const int before = manager.listBackups().size();
        // 43200 seconds are 12 hours, which puts the 11-hour and 13-hour cases on either side of
        // the limit.
        EXPECT_EQ(manager.backupIfNeeded(43200).has_value(), c.backsUp) << c.what;
        // At most two archives exist here, below the limit of three, so pruning cannot hide a
        // backup that was made.
        EXPECT_EQ(manager.listBackups().size(), before + (c.backsUp ? 1 : 0)) << c.what;
    }
}

// The start-up clean-up's safety backup serves the automatic one that follows it, even when
// an older archive made by hand lists first in the folder.
TEST_F(BackupManagerTest, ABackupThisManagerMadeRecentlyServesTheAutomaticOne)
{
    write("2024-03-05/001.md", "memo");
    write(".backups/zavelo-manual-2020-01-01_080000.zip", "PK");
    {
        QFile byHand(backupsDir() + "/zavelo-manual-2020-01-01_080000.zip");
        ASSERT_TRUE(byHand.open(QIODevice::ReadWrite));
        // The time in the name and the file time agree on 2020. As this archive lists first, the
        // folder's last backup date is years old, and judged by that date alone a second backup
        // would be due.
        ASSERT_TRUE(byHand.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime));
    }
    BackupManager manager(dataRoot, 3);
    manager.backup();
    // The manager has to go by the backup it made itself a moment ago.
    EXPECT_FALSE(manager.backupIfNeeded(43200).has_value());
    EXPECT_EQ(manager.listBackups().size(), 2);
}

TEST_F(BackupManagerTest, AFailingToolOrHookEndsTheBackupAndKeepsTheOlderArchives)
{
    write("2024-03-05/001.md", "memo");
    const QString older = BackupFolder::uniqueArchiveName(BackupArchiveKind::automatic, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    placeArchive(older, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    BackupFixtures::writeScript(temp.filePath("zip-fails"), "exit 12\n");
    // Fails only when called with -t, the call that tests an archive, and passes other calls on to
    // the real unzip. This makes zip succeed and the check after it fail.
    BackupFixtures::writeScript(temp.filePath("test-fails"), "[ \"$1\" = -t ] && exit 9\nexec /usr/bin/unzip \"$@\"\n");

    const struct {
        const char *what;
        // Empty braces in the last case leave the manager with its default programs, so there only
        // the hook goes wrong.
        ZipToolKit::Programs programs;
        BackupManager::BeforeCompression hook;
        QString message;
    } cases[] = {
        {"zip fails", {temp.filePath("zip-fails"), "/usr/bin/unzip"}, {}, "备份失败 (exit code: 12)"},
        {"test fails", {"/usr/bin/zip", temp.filePath("test-fails")}, {}, "备份校验失败，压缩包可能损坏 (exit code: 9)"},
        {"hook throws", {}, [] { throw ZaveloError(QStringLiteral("停在压缩前")); }, "停在压缩前"},
    };
    for (const auto &c : cases) {
        BackupManager manager(dataRoot, 3, c.hook, c.programs);
        try {
            manager.backup();
            // Reached only when nothing was thrown; the failure is noted and the checks on the
            // folders still run.
            ADD_FAILURE() << c.what << ": the backup succeeded";
        } catch (const ZaveloError &error) {
            EXPECT_EQ(error.message(), c.message) << c.what;
        }
        // Neither a finished nor a partial archive was added, and the older archive is still
        // there: a backup that fails must not cost one that succeeded.
        EXPECT_EQ(backupsFolderEntries(), QStringList{older}) << c.what;
        EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty()) << c.what;
    }
}

TEST_F(BackupManagerTest, AFrozenRootOrACancelledTaskMakesNoArchive)
{
    write("2024-03-05/001.md", "memo");
    BackupManager manager(dataRoot, 3);

    bool cancelled = false;
    QThread *worker = QThread::create([&] {
        // Asked for from inside the running thread, because a request made to a QThread that has
        // not started has no effect.
        QThread::currentThread()->requestInterruption();
        try {
            manager.backup();
        } catch (const CancellationError &) {
            cancelled = true;
        }
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(manager.listBackups().isEmpty());

    // The freeze comes second since this test does not lift it. The coordinator belongs to this
    // test's own root, so other tests are not affected.
    DataWriteCoordinator::shared(dataRoot).freeze();
    try {
        manager.backup();
        FAIL() << "a frozen root must refuse the backup";
    } catch (const DataWriteCoordinator::WriteError &error) {
        EXPECT_EQ(error.kind(), DataWriteCoordinator::WriteError::Kind::maintenance);
    }
    // Neither attempt got far enough to create the backups folder: both refusals come before the
    // first change on disk.
    EXPECT_FALSE(QFileInfo::exists(backupsDir()));
    EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
}

TEST_F(BackupManagerTest, ABackupFlushesAHandfulOfTimesNotOncePerFile)
{
    // 300 files in three day folders. One flush for each file would give at least 300, far above
    // the limit of 20 below.
    for (int day = 1; day <= 3; ++day) {
        for (int memo = 1; memo <= 100; ++memo)
            write(QStringLiteral("2024-03-%1/%2.md").arg(day, 2, 10, QLatin1Char('0')).arg(memo, 3, 10, QLatin1Char('0')), "memo");
    }
    BackupManager manager(dataRoot, 3);
    // The counter runs on for the whole process, so only the difference across the backup means
    // anything.
    const long before = SyncCalls::count();
    manager.backup();
    EXPECT_LT(SyncCalls::count() - before, 20) << "the snapshot is scratch: neither its copy nor its removal is flushed";
    EXPECT_FALSE(onlyArchive(manager).isEmpty());
    EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
}

// The copy runs on the write queue's thread, on behalf of the backup's own; a stop reaches it
// either way: the backup thread's interruption (the start-up backup's cancellation) or the
// process's quit, which is all a backup on the worker pool (立即备份) is told.
TEST_F(BackupManagerTest, CancellingWhileTheSnapshotIsCopiedStopsTheCopyBetweenEntries)
{
    for (int memo = 1; memo <= 50; ++memo)
        write(QStringLiteral("2024-03-05/%1.md").arg(memo, 3, 10, QLatin1Char('0')), "memo");
    const struct {
        const char *what;
        // Called in the middle of the backup with the thread that called backup(), which is not
        // the thread doing the copy.
        std::function<void(QThread *backupThread)> stop;
        // A quit leaves the work folder, with its lock, to the next start.
        bool leftToTheNextStart;
    } cases[] = {
        {"the thread's interruption", [](QThread *backupThread) { backupThread->requestInterruption(); }, false},
        {"the process's quit", [](QThread *) { ProcessStop::shared().request(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessStopGuard withdraw;
        BackupManager manager(dataRoot, 3);
        LogCapture log;
        bool cancelled = false;
        QThread *worker = QThread::create([&] {
            // Taken here and captured by value. The callback runs on the thread that makes the
            // flush, where currentThread() would name the write queue's thread instead.
            QThread *backupThread = QThread::currentThread();
            // The stop comes while the queue job prepares the snapshot folder (its first flush).
            SyncCalls::beforeNext([&c, backupThread] { c.stop(backupThread); });
            try {
                manager.backup();
            } catch (const CancellationError &) {
                cancelled = true;
            }
        });
        worker->start();
        worker->wait();
        delete worker;
        EXPECT_TRUE(cancelled);
        // The line about the time spent is written once a snapshot is complete, so its absence
        // shows that the copy itself was stopped, not a later step.
        for (const QString &line : log.lines(QtInfoMsg))
            EXPECT_FALSE(line.contains("备份副本写入占用")) << "the snapshot was not finished: " << line.toStdString();
        EXPECT_TRUE(manager.listBackups().isEmpty());
        if (c.leftToTheNextStart) {
            EXPECT_EQ(BackupFixtures::workFoldersBeside(dataRoot).size(), 2) << "the work folder and its lock";
            // The quit has to be withdrawn first, because a standing request would end the
            // leftover removal as well.
            ProcessStop::shared().withdraw();
            manager.removeLeftovers();
        }
        EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
    }
}

TEST_F(BackupManagerTest, CancellingWhileZipOrItsTestRunsStopsTheToolAndLeavesNothingBehind)
{
    write("2024-03-05/001.md", "memo");
    // The scripts below read from this pipe. They open it for both reading and writing, so the
    // open does not block and the read waits for its own 30 seconds.
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp.filePath("fifo")).constData(), 0600), 0);
    // Waits up to 30 s on a pipe nobody writes to, in the tool's own process, and marks
    // the end: a tool that is stopped never writes "finished".
    const QByteArray hang = "exec /bin/bash -c 'echo $$ > \"$0/pid.tmp\" && mv \"$0/pid.tmp\" \"$0/pid\"; "
                            "read -t 30 <> \"$0/fifo\"; : > \"$0/finished\"' "
        + QFile::encodeName(temp.path()) + "\n";
    // exec keeps the process id, so the number the script writes is that of the started tool
    // itself. It is written under another name and then moved, so the waiting test cannot read a
    // half-written file.
    BackupFixtures::writeScript(temp.filePath("zip-hangs"), hang);
    // Hangs only in the -t call, so zip has already finished its work when the stop arrives.
    BackupFixtures::writeScript(temp.filePath("test-hangs"), "[ \"$1\" = -t ] && " + hang + "exec /usr/bin/unzip \"$@\"\n");

    const struct {
        const char *what;
        ZipToolKit::Programs programs;
    } cases[] = {
        {"zip", {temp.filePath("zip-hangs"), "/usr/bin/unzip"}},
        {"unzip -t", {"/usr/bin/zip", temp.filePath("test-hangs")}},
    };
    for (const auto &c : cases) {
        // A stop can come from the manager or from the interrupted thread, and each has to work at
        // both stages: four rounds in all.
        for (const bool byManager : {false, true}) {
            SCOPED_TRACE(byManager ? "stop()" : "the thread's interruption");
            // Without this the wait below would find the id of the round before and stop the
            // backup before its tool runs.
            QFile::remove(temp.filePath("pid"));
            BackupManager manager(dataRoot, 3, {}, c.programs);
            bool cancelled = false;
            QThread *worker = QThread::create([&] {
                // An exception that left the thread's function would end the whole test program,
                // so others are swallowed and show as cancelled staying false.
                try {
                    manager.backup();
                } catch (const CancellationError &) {
                    cancelled = true;
                } catch (...) {
                }
            });
            worker->start();
            // The quit arrives while the tool works.
            const bool toolStarted = QTest::qWaitFor([&] { return temp.exists("pid"); }, 30000);
            if (byManager)
                manager.stop();
            else
                worker->requestInterruption();
            worker->wait();
            delete worker;
            // Checked only after the thread has been joined and deleted. Returning earlier would
            // destroy the manager and the variables the thread still uses.
            ASSERT_TRUE(toolStarted) << c.what;

            EXPECT_TRUE(cancelled) << c.what;
            EXPECT_FALSE(temp.exists("finished")) << c.what << ": the tool is stopped, not waited for";
            // Signal 0 delivers nothing and only asks whether the process exists. A child that has
            // ended but was not waited for still exists, so this also shows that the tool was
            // reaped.
            const pid_t tool = pid_t(temp.read("pid").trimmed().toInt());
            EXPECT_NE(::kill(tool, 0), 0) << c.what << ": the tool is gone";
            // A stop that is no quit removes the work files before the backup returns.
            EXPECT_TRUE(backupsFolderEntries().isEmpty()) << c.what << ": no archive, no partial file";
            EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty()) << c.what;
            EXPECT_FALSE(manager.lastAttempt().has_value()) << c.what << ": a stop is no failure to report";
        }
    }
}

TEST_F(BackupManagerTest, TheRunningInstancesLockStaysOutOfArchivesAndInTheRootThroughARestore)
{
    DayStore(DiskPaths(dataRoot)).createMemo(QDate(2024, 3, 5), {.body = QStringLiteral("kept")});
    // Taken before the backup and held to the end of the test, as a running instance holds it
    // through both operations.
    const DataRootLock lock(dataRoot);
    BackupManager manager(dataRoot, 3);
    manager.backup();
    const QString archive = onlyArchive(manager);
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_FALSE(fileEntries(archive).contains(DataRootLock::fileName));

    // The restore puts another folder in the root's place. The archive has no lock file, so the
    // one in use has to be carried over; otherwise a second instance could take the new root.
    manager.restore(archive);
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "/" + DataRootLock::fileName));
    EXPECT_THROW(DataRootLock second(dataRoot), DataRootLock::Held) << "the root stays held by this instance";
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "/2024-03-05/001.md"));
}

// A snapshot holds a name for every file of the root: a quit does not wait for its removal,
// whether the quit cut the backup short or came as the finished archive went into place. The
// work folder stays with its lock, which the process lets go of as it ends, and the next
// start removes both.
TEST_F(BackupManagerTest, AQuitLeavesTheWorkFoldersRemovalToTheNextStart)
{
    for (int memo = 1; memo <= 20; ++memo)
        write(QStringLiteral("2024-03-05/%1.md").arg(memo, 3, 10, QLatin1Char('0')), "memo");
    const struct {
        const char *what;
        BackupManager::BeforeCompression quit;
        // Decides which of the two ways out is right: a quit while zip has yet to run cancels the
        // backup, one that comes as the archive is moved lets it finish.
        bool archiveMade;
    } cases[] = {
        {"while zip runs", [] { ProcessStop::shared().request(); }, false},
        // The next flush is the archive's move into place.
        {"as the archive goes into place", [] { SyncCalls::beforeNext([] { ProcessStop::shared().request(); }); },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessStopGuard withdraw;
        BackupManager manager(dataRoot, 3, c.quit);
        try {
            manager.backup();
            EXPECT_TRUE(c.archiveMade) << "the backup ended";
        } catch (const CancellationError &) {
            EXPECT_FALSE(c.archiveMade) << "the backup was cut short";
        }
        // A quit before compression leaves no archive. One that comes during the last move does
        // not undo it, so the archive counts as made.
        EXPECT_EQ(manager.listBackups().size(), c.archiveMade ? 1 : 0);
        const QStringList left = BackupFixtures::workFoldersBeside(dataRoot);
        ASSERT_EQ(left.size(), 2) << "the work folder and its lock";
        EXPECT_TRUE(left.at(1).endsWith(".lock"));
        // 20 memos went into the snapshot and all 20 names are still there. A removal that had
        // begun would have lowered the number.
        EXPECT_EQ(QDir(temp.filePath(left.at(0) + "/snapshot/2024-03-05")).entryList(QDir::Files).size(), 20)
            << "nothing of the snapshot was walked after the quit's request";

        ProcessStop::shared().withdraw();
        // A new manager takes the part of the next start. The quit is withdrawn first, since it
        // would stop this removal too.
        BackupManager(dataRoot, 3).removeLeftovers();
        EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
        EXPECT_EQ(manager.listBackups().size(), c.archiveMade ? 1 : 0);
        // Clears the archive away so the next case again starts from none.
        for (const auto &file : manager.listBackups())
            QFile::remove(backupsDir() + "/" + file.name);
    }
}

// The next start removes a leftover work folder, or a restore's staging folder, at the pace
// of its files; a quit meanwhile ends that removal too, and the start after it removes what
// is left of the folder.
TEST_F(BackupManagerTest, ALeftoverRemovalCutShortIsFinishedByTheNextStart)
{
    for (const QString dead : {".zavelo-backup-work-00000000-0000-0000-0000-00000000000A",
                               ".zavelo-staging-00000000-0000-0000-0000-00000000000A"}) {
        SCOPED_TRACE(dead.toStdString());
        // 3 days of 30 memos make 90 files, enough for the removal to be caught halfway.
        for (int day = 1; day <= 3; ++day) {
            for (int memo = 1; memo <= 30; ++memo)
                temp.write(QStringLiteral("%1/snapshot/2024-03-%2/%3.md")
                               .arg(dead)
                               .arg(day, 2, 10, QLatin1Char('0'))
                               .arg(memo, 3, 10, QLatin1Char('0')),
                           QByteArray("copy"));
        }
        // A lock nobody holds: its process is gone.
        temp.write(dead + ".lock", QByteArray());
        // Counts files at any depth and ignores folders, so the number can be compared with the 90
        // written above.
        const auto filesLeft = [&] {
            int count = 0;
            QDirIterator it(temp.filePath(dead), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            for (; it.hasNext(); it.next())
                ++count;
            return count;
        };

        {
            // The quit is asked for after the first entries went.
            int asked = 0;
            // While this object lives, the question whether to stop is answered by the lambda: no
            // for the first 40 times, yes from the 41st on. That puts the quit at a fixed point of
            // the removal, without timing. The block around it ends the arrangement before the
            // second removal.
            const CancellationError::Scope quitting([&asked] { return ++asked > 40; });
            BackupManager(dataRoot, 3).removeLeftovers();
        }
        const int left = filesLeft();
        EXPECT_GT(left, 0) << "the removal ended at the quit";
        EXPECT_LT(left, 90) << "the removal had begun";
        // Were the lock to go first, the rest of the folder would look like one that had no lock
        // from the start, and those are judged by their age instead.
        EXPECT_EQ(BackupFixtures::workFoldersBeside(dataRoot), (QStringList{dead, dead + ".lock"}))
            << "the lock stays with what is left of its folder";

        BackupManager(dataRoot, 3).removeLeftovers();
        EXPECT_TRUE(BackupFixtures::workFoldersBeside(dataRoot).isEmpty());
    }
}

// A restore cut short leaves its staging folder beside the root: the copy of the archive and
// what was unpacked. The next start removes it, and only it: not while its restore runs in
// another process (its lock is held), not while it may hold the journal (the root is
// missing, or its restore's rescue folder stands beside it: the swap was cut between its
// moves), and nothing of a name the system does not give or that is a link. The lock of one
// that became the root goes. A staging folder of an earlier build, which kept no lock, goes
// once it is older than this process and still holds the archive's copy, which its
// unpacking's end removed.
TEST_F(BackupManagerTest, AStagingFolderLeftByACutRestoreGoesAtTheNextStartAndNothingThatMayHoldTheJournal)
{
    const QString parent = temp.path();
    // The argument becomes the last digit of the UUID. A staging folder and a rescue folder with
    // the same UUID belong to one restore.
    const auto staging = [](char last) {
        return QStringLiteral(".zavelo-staging-00000000-0000-0000-0000-00000000000") + last;
    };
    // Builds a staging folder with one unpacked memo and, if asked, the copy of the archive, whose
    // presence means that unpacking had not finished.
    const auto unpacked = [&](const QString &name, bool withArchiveCopy) {
        temp.write(name + "/2024-03-05/001.md", QByteArray("unpacked"));
        if (withArchiveCopy)
            temp.write(name + "/.zavelo-archive-00000000-0000-0000-0000-0000000000F1.zip", QByteArray("PK"));
    };
    // Sets the folder's own time to 2020, before this process started. It has to be called after
    // the content is in place, because adding an entry renews the folder's time.
    const auto age = [](const QString &path) {
        const time_t old = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
        const struct timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    // Six restores by their last digit. A has a free lock and goes; B is locked and stays; C has a
    // free lock but a rescue folder and stays. D and E are old and lockless: D still holds the
    // archive's copy and goes, E does not and stays. F has only a lock file left, which goes.
    const QString cut = staging('A');
    const QString running = staging('B');
    const QString swapCut = staging('C');
    const QString earlierCut = staging('D');
    const QString earlierSwapCut = staging('E');
    const QString onlyItsLock = staging('F');
    for (const QString &name : {cut, running, swapCut})
        unpacked(name, true);
    unpacked(earlierCut, true);
    unpacked(earlierSwapCut, false);
    age(parent + "/" + earlierCut);
    age(parent + "/" + earlierSwapCut);
    // An empty lock file that nobody holds, as for a process that has ended.
    for (const QString &name : {cut, swapCut, onlyItsLock})
        temp.write(name + ".lock", QByteArray());
    // Held by this object until the test ends, through both removals, which makes restore B look
    // like one that is running.
    QLockFile held(parent + "/" + running + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    temp.write(".zavelo-rescue-00000000-0000-0000-0000-00000000000C/2024-03-05/001.md", QByteArray("the journal"));
    // A restore cut right after its swap: its staging folder is the root now.
    temp.write(".zavelo-rescue-00000000-0000-0000-0000-00000000000F/2024-03-05/001.md", QByteArray("before"));
    // Not of the names a restore gives, or a link to a folder elsewhere.
    const QStringList notOurs{".zavelo-staging-0001", ".zavelo-staging-00000000-0000-0000-0000-00000000000a",
                              ".zavelo-staging-{00000000-0000-0000-0000-00000000000A}",
                              "staging-00000000-0000-0000-0000-00000000000A"};
    for (const QString &name : notOurs) {
        unpacked(name, true);
        age(parent + "/" + name);
    }
    const QString linked = staging('9');
    unpacked("elsewhere", true);
    ASSERT_TRUE(QFile::link(parent + "/elsewhere", parent + "/" + linked));
    // The free lock would let a real folder of this name go, so it is the link alone that protects
    // it.
    temp.write(linked + ".lock", QByteArray());
    const auto beside = [&] {
        return QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    };

    // The root missing, as a cut between the swap's two moves leaves it: no staging folder
    // goes, while a lock whose folder is gone does.
    ASSERT_TRUE(QDir().rename(dataRoot, parent + "/moved-away"));
    // Taken after the root was moved and before the removal, so the lock file without a folder is
    // the single difference expected.
    QStringList withoutRoot = beside();
    withoutRoot.removeOne(onlyItsLock + ".lock");
    BackupManager(dataRoot, 3).removeLeftovers();
    EXPECT_EQ(beside(), withoutRoot);
    ASSERT_TRUE(QDir().rename(parent + "/moved-away", dataRoot));

    // With the root back, A and D can no longer be the only place of the journal and may go,
    // unlike C, which has its rescue folder beside it.
    BackupManager(dataRoot, 3).removeLeftovers();
    QStringList kept = notOurs;
    kept << running << running + ".lock" << swapCut << swapCut + ".lock" << earlierSwapCut
         << ".zavelo-rescue-00000000-0000-0000-0000-00000000000C"
         << ".zavelo-rescue-00000000-0000-0000-0000-00000000000F" << linked << linked + ".lock" << "elsewhere"
         << "ZaveloData";
    kept.sort();
    EXPECT_EQ(beside(), kept);
    // Removing through the link would have emptied this folder while leaving the link's own name
    // in the list above.
    EXPECT_TRUE(temp.exists("elsewhere/2024-03-05/001.md")) << "nothing was removed through the link";
    EXPECT_TRUE(temp.exists(swapCut + "/2024-03-05/001.md"));
}

// A process that dies during a backup leaves its work folder beside the root, its partial
// archive or zip's temporary file in the backups folder, or one archive too many; the
// next start removes them, and nothing else.
TEST_F(BackupManagerTest, LeftoversOfBackupsWhoseProcessDiedGoAndNothingElse)
{
    const QString parent = temp.path();
    const auto folderAt = [&](const QString &name) {
        QDir().mkpath(parent + "/" + name + "/snapshot/2024-03-05");
        temp.write(name + "/snapshot/2024-03-05/001.md", QByteArray("copy"));
    };
    const auto age = [](const QString &path) {
        const time_t old = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
        const struct timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    // Four work folders: A has the lock of a process that is gone, B a lock that is held, C no
    // lock and a time before this process started, D no lock and a recent time. A and C go, B and
    // D stay.
    const QString dead = ".zavelo-backup-work-00000000-0000-0000-0000-00000000000A";
    const QString running = ".zavelo-backup-work-00000000-0000-0000-0000-00000000000B";
    const QString earlierBuild = ".zavelo-backup-work-00000000-0000-0000-0000-00000000000C";
    const QString justMade = ".zavelo-backup-work-00000000-0000-0000-0000-00000000000D";
    for (const QString &name : {dead, running, earlierBuild, justMade})
        folderAt(name);
    // Done after the folder was filled, as creating its content would have made it recent again.
    age(parent + "/" + earlierBuild);
    // The lock of a process that is gone: a lock of this process with a process id no
    // process has.
    {
        // A real lock file serves as the pattern, so the remaining lines stay as QLockFile wrote
        // them here. Only the first line, the process id, is replaced.
        QLockFile model(temp.filePath("model.lock"));
        ASSERT_TRUE(model.tryLock(0));
        QList<QByteArray> lines = temp.read("model.lock").split('\n');
        lines[0] = "2147483646";
        temp.write(dead + ".lock", lines.join('\n'));
    }
    QLockFile held(parent + "/" + running + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    // These two do not carry a full UUID in their names, so they are not taken for folders of the
    // system and must stay whatever their state.
    temp.write(".zavelo-staging-0001/2024-03-05/001.md", QByteArray("a restore's"));
    temp.write(".zavelo-rescue-0001/2024-03-05/001.md", QByteArray("the data before a restore"));

    // The first two names are what an interrupted backup leaves and go. The other two resemble
    // them only loosely, one by its extension and one by its first letters, and stay.
    write(".backups/.zavelo-archive-00000000-0000-0000-0000-0000000000A1.partial", "PK");
    write(".backups/zi3Fq9aZ", "half a zip");
    write(".backups/notes.txt", "the user's");
    write(".backups/zip.partial", "not ours");
    // Five of the system's archives against a limit of three, so the two oldest, January 1 and 2,
    // have to go.
    for (int day = 1; day <= 5; ++day)
        placeArchive(
            BackupFolder::uniqueArchiveName(BackupArchiveKind::automatic, QDateTime(QDate(2024, 1, day), QTime(8, 0))),
            QDateTime(QDate(2024, 1, day), QTime(8, 0)));
    placeArchive("by-hand.zip", QDateTime(QDate(2023, 1, 1), QTime(8, 0)));
    // Read before the removal, because the UUIDs in the names are random and cannot be written
    // into the expectation. The listing runs from the newest down, so the first three system names
    // are the ones to keep.
    const QStringList newestThree = [&] {
        QStringList names;
        for (const auto &file : BackupManager(dataRoot, 3).listBackups()) {
            if (BackupFolder::isSystemArchiveName(file.name) && names.size() < 3)
                names.append(file.name);
        }
        return names;
    }();

    BackupManager(dataRoot, 3).removeLeftovers();

    QStringList beside = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(beside,
              (QStringList{".zavelo-backup-work-00000000-0000-0000-0000-00000000000B",
                           ".zavelo-backup-work-00000000-0000-0000-0000-00000000000B.lock",
                           ".zavelo-backup-work-00000000-0000-0000-0000-00000000000D", ".zavelo-rescue-0001",
                           ".zavelo-staging-0001", "ZaveloData"}))
        << "the running backup's folder and one made after this process started stay";
    // The hand-placed archive is the oldest by date and still stays: it neither counts towards the
    // three nor gets pruned.
    QStringList kept = QStringList{"by-hand.zip", "notes.txt", "zip.partial"} + newestThree;
    kept.sort();
    EXPECT_EQ(backupsFolderEntries(), kept);
}

// While a backup of this process compresses, its partial archive and zip's temporary file
// are its own work, not leftovers.
TEST_F(BackupManagerTest, TheLeftoverRemovalLeavesTheWorkOfThisProcessAlone)
{
    write("2024-03-05/001.md", "memo");
    // The hook refers to the manager that is being constructed. That works because it is first
    // called from backup(), when the constructor has long returned.
    BackupManager manager(dataRoot, 3, [&] {
        // Between the snapshot and zip: the work folder and its lock exist, zip is next.
        write(".backups/ziAAAAAA", "zip's file while it writes");
        // Called from within the running backup, with its lock held by this very process. Both the
        // work folder and a file named like zip's temporary one have to survive.
        manager.removeLeftovers();
        EXPECT_EQ(BackupFixtures::workFoldersBeside(dataRoot).size(), 2) << "the work folder and its lock";
        EXPECT_TRUE(QFileInfo::exists(backupsDir() + "/ziAAAAAA"));
    });
    manager.backup();
    // The backup must also be able to finish after the removal ran in its midst, which needs the
    // snapshot untouched.
    EXPECT_FALSE(onlyArchive(manager).isEmpty());
}

// Stopping a tool asks it to stop first: zip removes its temporary archive on SIGTERM, and
// a kill would leave it behind in the backups folder.
TEST(ZipToolKit, AStopAsksTheToolToEndBeforeKillingIt)
{
    TempRoot temp;
    const QString ready = temp.filePath("ready");
    // A pipe serves as the signal that the tool is ready: opening it for reading waits until the
    // script opens it for writing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(ready).constData(), 0600), 0);
    // The trap is set before the script writes to the pipe, so a stop sent afterwards cannot miss
    // it. The sleep runs in the background because a shell holds a trap back until its foreground
    // command ends, while wait is broken off at once.
    BackupFixtures::writeScript(temp.filePath("tool"),
                                "trap 'echo asked > \"$2\"; exit 0' TERM\n"
                                "echo > \"$1\"\n"
                                "while :; do sleep 1 & wait $!; done\n");
    bool cancelled = false;
    QThread *worker = QThread::create([&] {
        try {
            ZipToolKit::run(temp.filePath("tool"), {ready, temp.filePath("asked")});
        } catch (const CancellationError &) {
            cancelled = true;
        }
    });
    worker->start();
    {
        // Opens once the tool has set its trap and writes.
        QFile handshake(ready);
        ASSERT_TRUE(handshake.open(QIODevice::ReadOnly));
        handshake.readAll();
    }
    worker->requestInterruption();
    worker->wait();
    delete worker;
    EXPECT_TRUE(cancelled);
    // The file is written by the trap for SIGTERM. SIGKILL cannot be trapped, so its content
    // proves that the tool was asked and given time to finish.
    EXPECT_EQ(temp.read("asked"), QByteArray("asked\n"));
}

// Run by the next test as the application: a tool that works until the application is killed.
TEST(ZipToolKitStandIn, DISABLED_RunsAToolUntilKilled)
{
    // run() returns only when the tool ends, so this process is normally killed while still in
    // this call. The prefix DISABLED_ keeps an ordinary test run from starting it, and the tool
    // and its output file come from the environment.
    ZipToolKit::run(qEnvironmentVariable("ZAVELO_STAND_IN_TOOL"), {qEnvironmentVariable("ZAVELO_STAND_IN_ASKED")});
    StandInParent::waitToBeKilled();
}

// The application ended while zip works (killed, say): zip is asked to stop, so it removes
// its temporary archive rather than leave it or write on.
TEST(ZipToolKit, AToolIsAskedToStopWhenTheApplicationIsKilled)
{
    TempRoot temp;
    // The script writes its process id only after setting the trap, so once the test knows the id
    // the tool is ready to be asked.
    BackupFixtures::writeScript(temp.filePath("tool"),
                                "trap 'echo asked > \"$1\"; exit 0' TERM\n"
                                "echo $$ > \"$ZAVELO_STAND_IN_CHILD_PID_FILE\"\n"
                                "while :; do sleep 1 & wait $!; done\n");
    QProcessEnvironment environment;
    environment.insert("ZAVELO_STAND_IN_TOOL", temp.filePath("tool"));
    environment.insert("ZAVELO_STAND_IN_ASKED", temp.filePath("asked"));
    StandInParent application("ZipToolKitStandIn.DISABLED_RunsAToolUntilKilled", temp.filePath("tool.pid"),
                              environment);
    const std::optional<pid_t> tool = application.child();
    ASSERT_TRUE(tool) << application.output().toStdString();
    // Set up before the kill, while the tool is certain to be running. Afterwards it may already
    // have ended, and its id could belong to another process.
    const ProcessEndWatch toolEnd(*tool);
    ASSERT_TRUE(toolEnd.isValid());
    application.kill();
    EXPECT_TRUE(toolEnd.waitForEnd()) << "the tool outlived the application";
    // Read only after the tool's end, since the trap writes the file just before the script exits.
    EXPECT_EQ(temp.read("asked"), QByteArray("asked\n"));
}

TEST_F(BackupManagerTest, ReadingAManifestTellsMissingFromMalformed)
{
    BackupManager manager(dataRoot, 3);
    const QString withoutManifest = temp.filePath("plain.zip");
    ZipFixture().file("2024-03-05/001.md", "memo").writeTo(withoutManifest);
    temp.write("text.zip", QByteArray("not a zip at all"));
    // A zip without the entry, a file that is no zip and a path that leads nowhere all give the
    // same kind and the same message.
    for (const QString &path : {withoutManifest, temp.filePath("text.zip"), temp.filePath("missing.zip")}) {
        try {
            manager.readManifest(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const BackupError &error) {
            EXPECT_EQ(error.kind(), BackupError::Kind::manifestNotFound);
            EXPECT_EQ(error.message(), "ZIP 中未找到 ZaveloBackupManifest.json，可能不是 Zavelo 备份文件。");
        }
    }

    // Far larger than any manifest: the reader stops instead of taking it all in, and says so.
    const QString oversized = temp.filePath("oversized.zip");
    // 3 << 20 is 3,145,728 bytes of blanks, about three times the 1 MB the message names. The
    // error has a kind of its own, so a manifest that is too large is not reported as missing.
    ZipFixture().manifest(QByteArray(3 << 20, ' ')).writeTo(oversized);
    try {
        manager.readManifest(oversized);
        ADD_FAILURE() << "an oversized manifest was read";
    } catch (const BackupError &error) {
        EXPECT_EQ(error.kind(), BackupError::Kind::manifestTooLarge);
        EXPECT_EQ(error.message(), "ZIP 中的 ZaveloBackupManifest.json 超过 1 MB，不是有效的 Zavelo 备份清单。");
    }

    const QString fractional = temp.filePath("fractional.zip");
    // A time with a fraction of a second is refused. The error is a DecodingError, not a
    // BackupError: the entry was found, but its content does not have the expected form.
    ZipFixture().manifest(BackupFixtures::manifestJson({{"createdAt", "2024-03-05T09:30:00.5Z"}})).writeTo(fractional);
    EXPECT_THROW(manager.readManifest(fractional), DecodingError);

    const QString extraKey = temp.filePath("extra.zip");
    // A key the reader does not know is passed over, so a manifest with additional keys can still
    // be read.
    ZipFixture().manifest(BackupFixtures::manifestJson({{"origin", "nas"}})).writeTo(extraKey);
    EXPECT_EQ(manager.readManifest(extraKey).appName, "Zavelo");
}
