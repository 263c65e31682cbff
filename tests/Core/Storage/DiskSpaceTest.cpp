#include "Core/Storage/DiskSpace.h"

#include "support/TempRoot.h"
#include "support/UnmountedRoot.h"

#include <QStorageInfo>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(DiskSpace, IsReadFromAFolderAndUnknownWhereNoFolderIs)
{
    TempRoot root;
    root.write("file.txt", QByteArray("x"));
    EXPECT_TRUE(DiskSpace::at(root.path()).bytes().has_value());
    EXPECT_EQ(DiskSpace::at(root.filePath("missing")).bytes(), std::nullopt);
    EXPECT_EQ(DiskSpace::at(root.filePath("file.txt")).bytes(), std::nullopt);
}

// A root that is no mount of its own (a chroot, a container): the mount table names no
// mount for it, so a lookup there finds no disk; the folder itself still has one.
TEST(DiskSpace, IsReadInARootThatIsNoMountOfItsOwn)
{
    TempRoot root;
    const std::optional<int> result = UnmountedRoot::run(root.path(), [] {
        if (QStorageInfo(QStringLiteral("/")).bytesAvailable() >= 0)
            return UnmountedRoot::notPossible; // the mount table names this root after all
        return DiskSpace::at(QStringLiteral("/")).bytes().value_or(-1) > 0 ? 0 : 1;
    });
    if (!result)
        GTEST_SKIP() << "this machine lets no test make a root that is no mount of its own";
    EXPECT_EQ(*result, 0);
}

TEST(DiskSpace, AnUnknownRoomRefusesNothingAndAKnownOneCountsTheSpare)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    const struct {
        DiskSpace room;
        qint64 needed;
        qint64 spare;
        bool admits;
        qint64 limit;
    } cases[] = {
        {DiskSpace(100), 100, 0, true, 100},
        {DiskSpace(100), 101, 0, false, 100},
        {DiskSpace(100), 60, 40, true, 60},
        {DiskSpace(100), 61, 40, false, 60},
        {DiskSpace(30), 0, 40, false, 0},
        {DiskSpace::unknown(), most, most, true, most},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.room.bytes().value_or(-1) << " " << c.needed << " " << c.spare);
        EXPECT_EQ(c.room.admits(c.needed, c.spare), c.admits);
        EXPECT_EQ(c.room.limit(c.spare), c.limit);
    }
    EXPECT_EQ(DiskSpace(qint64(120) << 20).shortfallText(qint64(300) << 20),
              QStringLiteral("需要 300.0 MB，磁盘只剩 120.0 MB"));
    EXPECT_EQ(DiskSpace(1000).shortfallText(6000, qint64(64) << 20),
              QStringLiteral("需要 64.0 MB（5.9 KB，另留 64.0 MB 余量），磁盘只剩 1000 B"));
}

} // namespace
