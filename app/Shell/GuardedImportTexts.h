#pragma once

#include "Import/Dedao/DedaoSyncService.h"
#include "Import/FlomoImporter.h"
#include "Import/NotesImporter.h"

#include <QString>

// The texts the shell's guarded imports, clean-up and sync report to the settings sheet.
namespace GuardedImportTexts {

// operation + "前自动备份失败，已停止导入：" + reason.
QString backupFailed(const QString &operation, const QString &reason);
// The counts, then the first few files that could not be imported with the reason of each.
QString flomoImported(const FlomoImporter::Result &result);
// "❌ 导入失败：" + the first failed write when nothing was written; a partial run tells
// how many writes failed.
QString notesImported(const NotesImporter::Result &result);
QString importedNotesCleared(int deleted);
QString dedaoProgress(const DedaoSyncService::SyncProgress &progress);
QString dedaoSynced(const DedaoSyncService::SyncResult &result);

} // namespace GuardedImportTexts
