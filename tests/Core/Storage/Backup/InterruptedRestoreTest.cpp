#include "BackupFixtures.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileLock.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/StartupRecovery.h"
#include "support/TempRoot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

using Files = QMap<QString, QByteArray>;

const QString rescue = QStringLiteral(".zavelo-rescue-00000000-0000-0000-0000-00000000000A");
const QString staging = QStringLiteral(".zavelo-staging-00000000-0000-0000-0000-00000000000A");
const QString lock = staging + QStringLiteral(".lock");
const QString otherStaging = QStringLiteral(".zavelo-staging-00000000-0000-0000-0000-00000000000B");

// The files, one a line with its content, readable in failure messages.
std::string listing(const Files &files)
{
    std::string lines;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        lines += file.key().toStdString() + ": " + file.value().toStdString() + "\n";
    return lines;
}

// The files and links beside and below the root, folders left out.
std::string filesIn(const QString &folder)
{
    Files files;
    const Files tree = BackupFixtures::tree(folder);
    for (auto entry = tree.cbegin(); entry != tree.cend(); ++entry) {
        if (entry.value() != "<dir>")
            files.insert(entry.key(), entry.value());
    }
    return listing(files);
}

// Leftovers are found by a later process: made before this one started.
void makeOlder(const QString &folder)
{
    const time_t old = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
    const struct timespec times[2] = {{old, 0}, {old, 0}};
    const QDir beside(folder);
    for (const QString &name : beside.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(beside.filePath(name)).constData(), times, 0), 0);
}

// A start as the application makes it: the root readied before anything makes it, then,
// holding the root, the recovery of the start-up maintenance with its removal of leftovers.
std::optional<QString> start(const QString &root)
{
    const DiskPaths paths(root);
    std::optional<QString> told = StartupRecovery::prepareRoot(paths);
    const DataRootLock held(root);
    EXPECT_TRUE(held.isHeld());
    DayStore store(paths);
    const BackupManager backups(root, 3);
    StartupRecovery(paths, store, backups).run();
    return told;
}

// What a restore cut short by the end of its process leaves beside the data root, and what
// a start makes of it, at once and for good: a second start finds nothing more to do. The
// journal is put back where the cut left it in two folders, the old archives join the
// restored one, and nothing that may hold a journal goes; a restore another process still
// runs is left alone.
TEST(InterruptedRestoreTest, AStartPutsRightARestoreCutShortAndRemovesNothingThatMayHoldTheJournal)
{
    const struct Case {
        const char *what;
        Files before;
        Files after;
        // A part of what the first start tells the user; nothing told when empty.
        const char *told;
        bool restoreRunning = false;
    } cases[] = {
        {"the swap cut between its two moves",
         {{rescue + "/2024-03-05/001.md", "before"},
          {rescue + "/.backups/old.zip", "archive"},
          {staging + "/2024-03-05/001.md", "restored"},
          {lock, ""}},
         {{"ZaveloData/2024-03-05/001.md", "before"}, {"ZaveloData/.backups/old.zip", "archive"}},
         "恢复没有完成。恢复前的数据已放回原处"},
        {"the swap cut before the old archives moved",
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {rescue + "/2024-03-05/001.md", "before"},
          {rescue + "/.backups/old.zip", "archive"},
          {lock, ""}},
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {"ZaveloData/.backups/old.zip", "archive"},
          {rescue + "/2024-03-05/001.md", "before"}},
         "原有的备份归档已移回"},
        {"the same, the restored root with archives of its own",
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {"ZaveloData/.backups/new.zip", "new"},
          {rescue + "/.backups/old.zip", "archive"},
          {lock, ""}},
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {"ZaveloData/.backups/new.zip", "new"},
          {rescue + "/.backups/old.zip", "archive"}},
         "原有的备份归档与恢复前的数据一起保留在"},
        {"a restore that completed, or whose lock is gone",
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {rescue + "/2024-03-05/001.md", "before"},
          {rescue + "/.backups/old.zip", "archive"}},
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {rescue + "/2024-03-05/001.md", "before"},
          {rescue + "/.backups/old.zip", "archive"}},
         ""},
        {"the root missing beside a rescue folder without its staging folder",
         {{rescue + "/2024-03-05/001.md", "before"}},
         {{rescue + "/2024-03-05/001.md", "before"}},
         ""},
        {"the root missing beside a staging folder holding a whole backup",
         {{staging + "/2024-03-05/001.md", "restored"}, {lock, ""}},
         {{staging + "/2024-03-05/001.md", "restored"}},
         "已原样保留"},
        {"the root missing beside a rescue folder and a staging folder of another restore",
         {{rescue + "/2024-03-05/001.md", "before"}, {otherStaging + "/2024-03-05/001.md", "restored"}},
         {{rescue + "/2024-03-05/001.md", "before"}, {otherStaging + "/2024-03-05/001.md", "restored"}},
         "已原样保留"},
        {"the root missing beside a staging folder cut while it unpacked",
         {{staging + "/.zavelo-archive-00000000-0000-0000-0000-0000000000F1.zip", "PK"}, {lock, ""}},
         {},
         ""},
        {"a swap another process is making",
         {{rescue + "/2024-03-05/001.md", "before"}, {staging + "/2024-03-05/001.md", "restored"}, {lock, ""}},
         {{rescue + "/2024-03-05/001.md", "before"}, {staging + "/2024-03-05/001.md", "restored"}, {lock, ""}},
         "",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TempRoot home;
        for (auto file = c.before.cbegin(); file != c.before.cend(); ++file)
            home.write(file.key(), file.value());
        makeOlder(home.path());
        const QString root = home.filePath(QStringLiteral("ZaveloData"));
        std::optional<FileLock> running;
        if (c.restoreRunning)
            running = FileLock::tryTake(OpenFolder::open(home.path(), FileError::Kind::readFailed, home.path()), lock);

        const std::optional<QString> told = start(root);
        EXPECT_EQ(filesIn(home.path()), listing(c.after));
        if (*c.told) {
            ASSERT_TRUE(told);
            EXPECT_TRUE(told->contains(QString::fromUtf8(c.told))) << told->toStdString();
        } else {
            EXPECT_EQ(told.value_or(QString()).toStdString(), "");
        }

        running.reset();
        if (c.restoreRunning)
            continue;
        EXPECT_EQ(start(root).value_or(QString()).toStdString(), "") << "the next start";
        EXPECT_EQ(filesIn(home.path()), listing(c.after)) << "the next start";
    }
}

// A root that is a link is restored where it leads: a swap cut between its moves leaves the
// link leading nowhere, and the start puts the journal back where it leads.
TEST(InterruptedRestoreTest, ALinkedRootIsPutBackWhereItLeads)
{
    const TempRoot home;
    home.write(QStringLiteral("elsewhere/") + rescue + QStringLiteral("/2024-03-05/001.md"), QByteArray("before"));
    home.write(QStringLiteral("elsewhere/") + staging + QStringLiteral("/2024-03-05/001.md"), QByteArray("restored"));
    home.write(QStringLiteral("elsewhere/") + lock, QByteArray());
    const QString root = home.filePath(QStringLiteral("ZaveloData"));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("elsewhere/Journal")), root));

    const std::optional<QString> told = start(root);
    ASSERT_TRUE(told);
    EXPECT_EQ(filesIn(home.path()),
              listing(Files{{"ZaveloData", "<link>" + home.filePath(QStringLiteral("elsewhere/Journal")).toUtf8()},
                            {"elsewhere/Journal/2024-03-05/001.md", "before"}}));
}

} // namespace
