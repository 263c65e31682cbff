/*
 * Runs a backup ahead of a risky operation and turns whatever exception stops it into one
 * ZaveloError, so a normal return is the caller's sign that the operation may start.
 */
#include "Core/Storage/Backup/RiskyOperationBackup.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Backup/BackupManager.h"

namespace RiskyOperationBackup {

void make(BackupManager &backups, const QString &operation)
{
    try {
        backups.backup();
    } catch (...) {
        const QString reason = ZaveloError::describe(std::current_exception());
        qCCritical(Logger::app).noquote() << Logger::withPrivate(u"操作前自动备份失败，已停止：%1", reason);
        throw ZaveloError(operation + QStringLiteral("前自动备份失败，已停止：") + reason);
    }
}

} // namespace RiskyOperationBackup
