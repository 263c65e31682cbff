#include "Core/Storage/DataRootLock.h"

#include "Core/Storage/DayStore.h"
#include "support/FileSizeLimit.h"
#include "support/TempRoot.h"
#include "support/TinyFileSystem.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(DataRootLock, OneHolderPerRootUntilItLetsGoAndTheLockFileIsNeverListed)
{
    TempRoot root;
    TempRoot other;
    root.write(QStringLiteral("2024-03-05/001.md"), QByteArray("---\nbody: x\n---\n"));
    auto held = std::make_unique<DataRootLock>(root.path());
    EXPECT_TRUE(held->isHeld());
    EXPECT_EQ(root.files(), QStringList({QStringLiteral(".zavelo.lock"), QStringLiteral("2024-03-05/001.md")}));
    const QByteArray lockContent = root.read(DataRootLock::fileName);

    try {
        DataRootLock second(root.path());
        ADD_FAILURE() << "a second holder was let in";
    } catch (const DataRootLock::Held &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Zavelo 已在运行"));
    }
    EXPECT_EQ(root.read(DataRootLock::fileName), lockContent) << "the refused holder writes nothing";
    EXPECT_NO_THROW(DataRootLock(other.path())) << "another root is free";
    EXPECT_EQ(DayStore(DiskPaths(root.path())).listAllDates(), QList<QDate>{QDate(2024, 3, 5)});

    held.reset();
    EXPECT_FALSE(root.exists(DataRootLock::fileName));
    // A lock file left by a process that is gone holds nothing.
    root.write(DataRootLock::fileName, QByteArray("4242\n"));
    EXPECT_TRUE(DataRootLock(root.path()).isHeld());
}

// The process id in the lock file is a note for a person; the lock is the flock. A disk too
// full to take the note used to close the file just locked, so a second start on the root ran
// beside the first.
TEST(DataRootLock, ADiskTooFullForTheHoldersNoteKeepsTheRootLocked)
{
    TempRoot root;
    std::unique_ptr<DataRootLock> held;
    {
        const FileSizeLimit fullDisk(0);
        held = std::make_unique<DataRootLock>(root.path());
    }
    EXPECT_TRUE(held->isHeld());
    EXPECT_EQ(root.read(DataRootLock::fileName), QByteArray()) << "the note was not written";
    EXPECT_THROW(DataRootLock second(root.path()), DataRootLock::Held);

    held.reset();
    EXPECT_FALSE(root.exists(DataRootLock::fileName));
}

// A pipe at the lock's name used to block the start in its open for good; a link or a
// folder there is no lock file either. Each refuses the start, naming the file, at once.
TEST(DataRootLock, AnythingButARegularFileAtTheLocksNameRefusesTheStart)
{
    TempRoot outside;
    outside.write(QStringLiteral("theirs"), QByteArray("not the journal's"));
    const struct {
        const char *what;
        std::function<bool(const QString &path)> place;
    } cases[] = {
        {"a named pipe", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link", [&](const QString &path) { return QFile::link(outside.filePath(QStringLiteral("theirs")), path); }},
        {"a folder", [](const QString &path) { return QDir().mkpath(path); }},
    };
    for (const auto &c : cases) {
        TempRoot root;
        const QString lockPath = root.filePath(DataRootLock::fileName);
        ASSERT_TRUE(c.place(lockPath)) << c.what;
        std::future<QString> started = std::async(std::launch::async, [&] {
            try {
                DataRootLock lock(root.path());
                return QStringLiteral("started");
            } catch (const DataRootLock::NotALockFile &error) {
                return error.message();
            }
        });
        if (started.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
            ADD_FAILURE() << c.what << ": the start hangs";
            // A writer lets the blocked open of the pipe return, so the thread can end.
            const int writer = ::open(QFile::encodeName(lockPath).constData(), O_WRONLY | O_NONBLOCK);
            started.wait();
            ::close(writer);
            continue;
        }
        EXPECT_EQ(started.get(), QStringLiteral("锁文件“%1”不是普通文件，无法打开数据目录。请移走或删除它，再打开 Zavelo。")
                                     .arg(lockPath))
            << c.what;
    }
    EXPECT_EQ(outside.read(QStringLiteral("theirs")), QByteArray("not the journal's"));
}

// A disk without room for one more file used to leave the root unlocked: a second instance
// ran beside the first, and neither put right what an earlier one had left. A read-only root
// still opens unlocked, for reading: nothing can be written into it.
TEST(DataRootLock, NoRoomForTheLockFileRefusesTheStartWhileAReadOnlyRootOpens)
{
    enum Outcome { refused = 0, unlocked = 1, locked = 2, otherError = 3 };
    const struct {
        const char *what;
        const char *options;
        unsigned long flags;
        Outcome expected;
    } cases[] = {
        {"no inode left", "size=64k,nr_inodes=1", 0, refused},
        {"read-only", "size=64k", MS_RDONLY, unlocked},
    };
    for (const auto &c : cases) {
        TempRoot root;
        const QString expectedText =
            QStringLiteral(
                "锁文件“%1”无法创建：磁盘空间、文件数或配额已用尽，无法打开数据目录。请腾出磁盘空间，再打开 Zavelo。")
                .arg(root.filePath(DataRootLock::fileName));
        const std::optional<int> outcome = TinyFileSystem::run(root.path(), c.options, c.flags, [&] {
            try {
                const DataRootLock lock(root.path());
                return lock.isHeld() ? locked : unlocked;
            } catch (const DataRootLock::NoRoomForLockFile &error) {
                if (error.message() == expectedText)
                    return refused;
                std::fprintf(stderr, "%s\n", error.what());
                return otherError;
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s\n", error.what());
                return otherError;
            }
        });
        if (!outcome)
            GTEST_SKIP() << "this machine lets no test mount a file system of its own";
        EXPECT_EQ(*outcome, c.expected) << c.what;
    }
}

} // namespace
