#include "Core/Storage/Backup/InterruptedRestore.h"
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
#include <QStringList>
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

// `text` with "{home}" standing for the folder that holds the root.
QString atHome(const QString &text, const TempRoot &home)
{
    return QString(text).replace(QStringLiteral("{home}"), home.path());
}

Files atHome(const Files &files, const TempRoot &home)
{
    Files placed;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        placed.insert(file.key(), atHome(QString::fromUtf8(file.value()), home).toUtf8());
    return placed;
}

// What a restore cut short by the end of its process leaves beside the data root, and what
// a start makes of it, at once and for good: a second start finds nothing more to do and says
// nothing. The journal is put back where the cut left it in two folders, the old archives
// join the restored one, nothing that may hold a journal goes and the user is told where
// each such folder is (whatever else stands at a rescue folder's name), and a restore that
// completed untold is told once. Each notice says Zavelo was closed, never that it crashed:
// the start cannot tell which ended it. While another process holds a restore's lock the
// start is refused and touches nothing, the root not made; once the lock is free, the next
// start settles it.
TEST(InterruptedRestoreTest, AStartPutsRightARestoreCutShortAndRemovesNothingThatMayHoldTheJournal)
{
    const struct Case {
        const char *what;
        // "{home}" stands for the folder that holds the root; "<link>" and a path make a link.
        Files before;
        Files after;
        // Parts of what the first start that goes on tells the user; nothing told when empty.
        QStringList told;
        // Another process holds the restore's lock at the first start.
        bool restoreRunning = false;
    } cases[] = {
        {"the swap cut between its two moves",
         {{rescue + "/2024-03-05/001.md", "before"},
          {rescue + "/.backups/old.zip", "archive"},
          {staging + "/2024-03-05/001.md", "restored"},
          {lock, ""}},
         {{"ZaveloData/2024-03-05/001.md", "before"}, {"ZaveloData/.backups/old.zip", "archive"}},
         {"上次从备份恢复时 Zavelo 被关闭，恢复没有完成。恢复前的数据已放回原处"}},
        {"the swap cut before the old archives moved",
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {rescue + "/2024-03-05/001.md", "before"},
          {rescue + "/.backups/old.zip", "archive"},
          {lock, ""}},
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {"ZaveloData/.backups/old.zip", "archive"},
          {rescue + "/2024-03-05/001.md", "before"}},
         {"Zavelo 在最后一步被关闭，现已完成", "原有的备份归档已移回"}},
        {"the same, the restored root with archives of its own",
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {"ZaveloData/.backups/new.zip", "new"},
          {rescue + "/.backups/old.zip", "archive"},
          {lock, ""}},
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {"ZaveloData/.backups/new.zip", "new"},
          {rescue + "/.backups/old.zip", "archive"}},
         {"原有的备份归档与恢复前的数据一起保留在"}},
        {"a restore whose process ended after its swap, before it told the user",
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {"ZaveloData/.backups/old.zip", "archive"},
          {rescue + "/2024-03-05/001.md", "before"},
          {lock, ""}},
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {"ZaveloData/.backups/old.zip", "archive"},
          {rescue + "/2024-03-05/001.md", "before"}},
         {"恢复已经完成，但在“导入完成”的提示得到确认之前 Zavelo 被关闭", "恢复前的数据保留在 {home}/" + rescue}},
        {"a restore that completed and was told",
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {rescue + "/2024-03-05/001.md", "before"},
          {rescue + "/.backups/old.zip", "archive"}},
         {{"ZaveloData/2024-03-05/001.md", "restored"},
          {rescue + "/2024-03-05/001.md", "before"},
          {rescue + "/.backups/old.zip", "archive"}},
         {}},
        {"the root missing beside a rescue folder without its staging folder",
         {{rescue + "/2024-03-05/001.md", "before"}},
         {{rescue + "/2024-03-05/001.md", "before"}},
         {"{home}/" + rescue + " 存有一次从备份恢复之前的数据"}},
        {"the root missing beside a rescue folder and its staging folder's name as a link",
         {{rescue + "/2024-03-05/001.md", "before"},
          {staging, "<link>{home}/elsewhere"},
          {"elsewhere/2024-03-05/001.md", "restored"},
          {lock, ""}},
         {{rescue + "/2024-03-05/001.md", "before"},
          {staging, "<link>{home}/elsewhere"},
          {"elsewhere/2024-03-05/001.md", "restored"},
          {lock, ""}},
         {"{home}/" + rescue + " 存有一次从备份恢复之前的数据"}},
        {"the root missing beside a staging folder holding a whole backup",
         {{staging + "/2024-03-05/001.md", "restored"}, {lock, ""}},
         {{staging + "/2024-03-05/001.md", "restored"}},
         {"{home}/" + staging + " 存有一次未完成的恢复解压出的备份数据"}},
        {"the root missing beside a staging folder holding a whole backup and a link at its rescue folder's name",
         {{staging + "/2024-03-05/001.md", "restored"},
          {lock, ""},
          {rescue, "<link>{home}/elsewhere"},
          {"elsewhere/2024-03-05/001.md", "other"}},
         {{staging + "/2024-03-05/001.md", "restored"},
          {rescue, "<link>{home}/elsewhere"},
          {"elsewhere/2024-03-05/001.md", "other"}},
         {"{home}/" + staging + " 存有一次未完成的恢复解压出的备份数据"}},
        {"the root missing beside a rescue folder and a staging folder of another restore",
         {{rescue + "/2024-03-05/001.md", "before"}, {otherStaging + "/2024-03-05/001.md", "restored"}},
         {{rescue + "/2024-03-05/001.md", "before"}, {otherStaging + "/2024-03-05/001.md", "restored"}},
         {"{home}/" + rescue + " 存有一次从备份恢复之前的数据",
          "{home}/" + otherStaging + " 存有一次未完成的恢复解压出的备份数据"}},
        {"the root missing beside a staging folder cut while it unpacked",
         {{staging + "/.zavelo-archive-00000000-0000-0000-0000-0000000000F1.zip", "PK"}, {lock, ""}},
         {},
         {}},
        {"a swap another process is making",
         {{rescue + "/2024-03-05/001.md", "before"}, {staging + "/2024-03-05/001.md", "restored"}, {lock, ""}},
         {{"ZaveloData/2024-03-05/001.md", "before"}},
         {"恢复没有完成。恢复前的数据已放回原处"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TempRoot home;
        const Files before = atHome(c.before, home);
        for (auto file = before.cbegin(); file != before.cend(); ++file) {
            if (file.value().startsWith("<link>"))
                ASSERT_TRUE(QFile::link(QString::fromUtf8(file.value().mid(6)), home.filePath(file.key())));
            else
                home.write(file.key(), file.value());
        }
        makeOlder(home.path());
        const QString root = home.filePath(QStringLiteral("ZaveloData"));

        if (c.restoreRunning) {
            const std::optional<FileLock> running =
                FileLock::tryTake(OpenFolder::open(home.path(), FileError::Kind::readFailed, home.path()), lock);
            ASSERT_TRUE(running);
            const Files picture = BackupFixtures::tree(home.path());
            try {
                StartupRecovery::prepareRoot(DiskPaths(root));
                ADD_FAILURE() << "a start went on beside a running restore";
            } catch (const InterruptedRestore::Running &refused) {
                EXPECT_TRUE(refused.message().contains(QStringLiteral("正在从备份恢复"))) << refused.what();
            }
            EXPECT_EQ(listing(BackupFixtures::tree(home.path())), listing(picture)) << "nothing touched, no root made";
        }

        const std::optional<QString> told = start(root);
        EXPECT_EQ(filesIn(home.path()), listing(atHome(c.after, home)));
        const QString toldText = told.value_or(QString());
        // A start cannot tell a crash from a quit that was asked for (a SIGTERM, a logout).
        EXPECT_FALSE(toldText.contains(QStringLiteral("意外"))) << toldText.toStdString();
        for (const QString &part : c.told)
            EXPECT_TRUE(toldText.contains(atHome(part, home))) << toldText.toStdString();
        if (c.told.isEmpty()) {
            EXPECT_EQ(toldText.toStdString(), "");
        }

        EXPECT_EQ(start(root).value_or(QString()).toStdString(), "") << "the next start";
        EXPECT_EQ(filesIn(home.path()), listing(atHome(c.after, home))) << "the next start";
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
