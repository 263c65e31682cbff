/*
 * Runs the backup that precedes a risky operation twice, once with the data root open to writes
 * and once with it frozen, and checks that it either leaves one archive or throws an error naming
 * the operation and the reason.
 */
#include "Core/Storage/Backup/RiskyOperationBackup.h"

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "support/TempRoot.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(RiskyOperationBackup, ArchivesTheRootOrRefusesWithTheReason)
{
    for (const bool frozen : {false, true}) {
        TempRoot temp;
        const QString dataRoot = temp.filePath(QStringLiteral("ZaveloData"));
        QDir().mkpath(dataRoot);
        temp.write(QStringLiteral("ZaveloData/2024-03-05/001.md"), QByteArray("---\ntime: \"09:00\"\n---\nx"));
        BackupManager backups(dataRoot, 3);
        if (frozen)
            DataWriteCoordinator::shared(dataRoot).freeze();

        // Stays empty unless make throws, so the empty string expected of the unfrozen pass stands
        // for no exception.
        QString failure;
        try {
            RiskyOperationBackup::make(backups, QStringLiteral("删除标签和笔记"));
        } catch (...) {
            failure = ZaveloError::describe(std::current_exception());
        }
        EXPECT_EQ(backups.listBackups().size(), frozen ? 0 : 1) << frozen;
        EXPECT_EQ(failure, frozen ? QStringLiteral("删除标签和笔记前自动备份失败，已停止：")
                                        + DataWriteCoordinator::WriteError::maintenance().message()
                                  : QString());
    }
}

} // namespace
