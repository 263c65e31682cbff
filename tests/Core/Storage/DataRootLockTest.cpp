#include "Core/Storage/DataRootLock.h"

#include "Core/Storage/DayStore.h"
#include "support/TempRoot.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(DataRootLock, OneHolderPerRootUntilItLetsGoAndTheLockFileIsNeverListed)
{
    TempRoot root;
    TempRoot other;
    root.write(QStringLiteral("2024-03-05/001.md"), QByteArray("---\nbody: x\n---\n"));
    auto held = std::make_unique<DataRootLock>(root.path());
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
    EXPECT_NO_THROW(DataRootLock(root.path()));
}

} // namespace
