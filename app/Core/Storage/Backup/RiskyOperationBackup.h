#pragma once

#include <QString>

class BackupManager;

// The backup a risky operation makes before it starts: every mass deletion (and, later,
// every import) first archives the data root, and does not start when that fails.
namespace RiskyOperationBackup {

// Makes one automatic backup; blocks, so call it off the main thread. On any failure it
// throws a ZaveloError reading `operation` + "前自动备份失败，已停止：" + the reason.
void make(BackupManager &backups, const QString &operation);

} // namespace RiskyOperationBackup
