/*
 * Runs the maintenance steps of a start in a fixed order on the calling thread and merges what
 * they report into one result. A stop request reaches them through the thread's interruption flag
 * in two ways: long calls into other classes are handed a function to poll, and the checks between
 * steps throw. The colour clean-up carries its progress from start to start in two settings, the
 * path of its backup while it is unfinished and a flag once it is done.
 */
#include "Core/Storage/StartupMaintenance.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Backup/OrphanAttachmentFinder.h"
#include "Core/Storage/DataMigrator.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/SchemaMigrator.h"
#include "Core/Storage/StartupRecovery.h"

#include <QFileInfo>

#include <QThread>

namespace {
// Only answers and does not throw. A call that stops early because of it may return normally, so a
// checkForCancellation() has to follow before its outcome is taken as complete.
bool interruptionRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

void checkForCancellation()
{
    CancellationError::throwIfRequested();
}

// Call it only inside a catch block, since it describes the exception being handled at that
// moment.
QString currentErrorText()
{
    return Logger::privateValue(ZaveloError::describe(std::current_exception()));
}
} // namespace

const QStringList &StartupMaintenance::legacyDefaultsKeys()
{
    static const QStringList keys{QStringLiteral("zavelo.experienceMode"), QStringLiteral("zavelo.animalMode"),
                                  QStringLiteral("zavelo.personalized.lastScene"),
                                  QStringLiteral("zavelo.personalized.showSceneTiles")};
    return keys;
}

StartupMaintenance::StartupMaintenance(DiskPaths paths, DayStore &dayStore, BackupManager &backupManager,
                                       bool holdsRoot)
    : m_paths(std::move(paths)), m_dayStore(dayStore), m_backupManager(backupManager), m_holdsRoot(holdsRoot)
{
}

StartupMaintenance::Result StartupMaintenance::run()
{
    checkForCancellation();
    // Before anything else writes and before the first backup, which would pack leftovers.
    bool changed = m_holdsRoot && StartupRecovery(m_paths, m_dayStore, m_backupManager).run();
    checkForCancellation();
    if (migrateLegacyLayout())
        changed = true;
    checkForCancellation();
    std::optional<QList<BackupLeftOut>> backupLeftOut;
    if (cleanColorSpansOnce(backupLeftOut))
        changed = true;
    checkForCancellation();
    if (upgradeSchema())
        changed = true;
    checkForCancellation();
    const int restored = restoreStrayRecordings();
    if (restored > 0)
        changed = true;
    // No check comes after the recordings step, so a stop requested once its loop is over no
    // longer discards the result.
    removeLegacyDefaults();
    return {changed, restored, std::move(backupLeftOut)};
}

bool StartupMaintenance::migrateLegacyLayout() const
{
    // The legacy layout is looked for inside the data root itself.
    const DataMigrator::MigrationResult result = DataMigrator(m_paths, m_paths).migrate(interruptionRequested);
    if (result.migratedDays > 0)
        qCInfo(Logger::app).noquote()
            << QStringLiteral("数据迁移完成：%1 天，%2 条 memo").arg(result.migratedDays).arg(result.migratedMemos);
    // Counts memos, not days: days migrated without a single memo are logged above but do not
    // count as a change.
    return result.migratedMemos > 0;
}

bool StartupMaintenance::cleanColorSpansOnce(std::optional<QList<BackupLeftOut>> &backupLeftOut)
{
    const std::unique_ptr<QSettings> defaults = UserDefaults::standard();
    if (defaults->value(didCleanColorSpansKey, false).toBool())
        return false;
    int cleaned = 0;
    try {
        backupLeftOut = backUpBeforeColorCleanUp(*defaults);
        // A stop here leaves the new archive recorded in the settings, so the next start can clean
        // up without packing another one.
        checkForCancellation();
        cleaned = m_dayStore.cleanLegacyColorSpans(interruptionRequested);
        // Without this check a clean-up that stopped halfway would be marked as done below, and
        // the remaining memos would not be visited again.
        checkForCancellation();
    } catch (const CancellationError &) {
        // Has to come before the general handler, which would log the stop as a failure and let
        // the later steps go on.
        throw;
    } catch (...) {
        qCCritical(Logger::app).noquote() << QStringLiteral("清理前备份失败，跳过颜色标记清理：%1").arg(currentErrorText());
        // The flag stays unset, so the next start tries again. If the backup itself succeeded,
        // backupLeftOut keeps its value and the recorded archive can be reused.
        return false;
    }
    defaults->setValue(didCleanColorSpansKey, true);
    // Forgets only the path; the archive file is not touched here.
    defaults->remove(colorCleanUpBackupKey);
    qCInfo(Logger::app).noquote() << (cleaned > 0 ? Logger::withPrivate(u"清理颜色标记：%1 条 memo", QString::number(cleaned))
                                                  : QStringLiteral("无遗留颜色标记"));
    return cleaned > 0;
}

std::optional<QList<BackupLeftOut>> StartupMaintenance::backUpBeforeColorCleanUp(QSettings &defaults) const
{
    const QFileInfo recorded(defaults.value(colorCleanUpBackupKey).toString());
    // The archive must lie directly in the current backups folder. With a folder of /b, a recorded
    // /b/x.zip is accepted, while /b/old/x.zip has the parent /b/old and leads to a new backup.
    const bool stillThere = !recorded.filePath().isEmpty() && recorded.isFile()
        && recorded.absolutePath() == QFileInfo(m_backupManager.backupsDir()).absoluteFilePath();
    if (stillThere)
        return std::nullopt;
    BackupManager::Result made = m_backupManager.backup();
    // Recorded only after backup() has returned, so a backup that threw is not taken for a
    // finished one at the next start.
    defaults.setValue(colorCleanUpBackupKey, made.archivePath);
    // Kept at once: a quit may end the clean-up before the settings are saved otherwise.
    defaults.sync();
    return std::move(made.leftOut);
}

bool StartupMaintenance::upgradeSchema() const
{
    const std::unique_ptr<QSettings> defaults = UserDefaults::standard();
    const SchemaMigrator::MigrationStats stats =
        SchemaMigrator::runAllMigrations(m_dayStore, *defaults, interruptionRequested);
    if (stats.migrated > 0 || stats.failed > 0)
        qCInfo(Logger::app).noquote() << QStringLiteral("Schema 迁移：%1 条升级，%2 条跳过，%3 条失败")
                                             .arg(stats.migrated)
                                             .arg(stats.skipped)
                                             .arg(stats.failed);
    // Failed memos are logged but do not count as a change; only upgraded ones do.
    return stats.migrated > 0;
}

int StartupMaintenance::restoreStrayRecordings() const
{
    const OrphanAttachmentFinder finder(m_paths);
    DataWriteCoordinator &writes = DataWriteCoordinator::shared(m_paths.rootPath());
    int restored = 0;
    for (const OrphanAttachmentFinder::OrphanReport &report : finder.scan(OrphanAttachmentFinder::Kind::audio)) {
        // Stands outside the try block, so a stop leaves the loop, while the failure of one
        // recording is logged and the next one still gets its turn.
        checkForCancellation();
        try {
            // The re-check and the new memo form one queue job, drafts held still: no other
            // writer can take the file in between.
            const bool written = writes.write([&] {
                return writes.holdingSideWrites([&] {
                    // The scan ran before this job got its turn in the queue, so a memo or draft
                    // may have taken the file since.
                    if (!finder.isStillOrphan(report))
                        return false;
                    DayStore::NewMemo memo;
                    memo.body = report.dateKey;
                    memo.tags = {voiceTag};
                    memo.attachments = {report.filename};
                    memo.time = Memo::timeString(report.modifiedDate);
                    m_dayStore.createMemo(report.date, memo);
                    return true;
                });
            });
            // False means the file is no longer an orphan, which is neither a failure nor a
            // restored recording.
            if (written)
                ++restored;
        } catch (...) {
            qCCritical(Logger::app).noquote() << QStringLiteral("录音恢复失败：%1").arg(currentErrorText());
        }
    }
    return restored;
}

void StartupMaintenance::removeLegacyDefaults() const
{
    const std::unique_ptr<QSettings> defaults = UserDefaults::standard();
    // Removing a key that is absent does nothing, so this can be repeated at every start.
    for (const QString &key : legacyDefaultsKeys())
        defaults->remove(key);
}
