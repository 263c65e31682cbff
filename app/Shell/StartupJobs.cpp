#include "Shell/StartupJobs.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataDirWatcher.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/StartupMaintenance.h"
#include "Shell/StartupBackupLeftOut.h"

#include <exception>
#include <memory>
#include <optional>

namespace StartupJobs {
namespace {

QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

// After a maintenance that changed data: the search index rebuilt and warmed up, the date
// index and the timeline reloaded, the sidebar told to reload its tags.
QFuture<void> refreshAfterChanges(const Services &services)
{
    services.searchIndex->rebuildIndex();
    return services.searchIndex->warmUp()
        .then(services.context,
              [services] { return services.refreshDateIndex ? services.refreshDateIndex() : done(); })
        .unwrap()
        .then(services.context, [services] {
            if (services.refreshCurrentTimeline)
                services.refreshCurrentTimeline();
            NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
        });
}

QFuture<void> applyMaintenanceResult(const Services &services, const CancellationToken &token,
                                     const StartupMaintenance::Result &result)
{
    // A restore began meanwhile: it reloads everything itself.
    if (token.isCancelled())
        return done();
    const auto announceRestored = [services, restored = result.restoredAudio] {
        if (restored > 0 && services.showRestoreToast)
            services.showRestoreToast(restoreToastText(restored));
    };
    if (!result.changed) {
        announceRestored();
        return done();
    }
    return refreshAfterChanges(services).then(services.context, announceRestored);
}

StartupCoordinator::Job maintenanceJob(const Services &services, const std::shared_ptr<StartupBackupLeftOut> &leftOut)
{
    return {maintenanceJobName, [services, leftOut](const CancellationToken &token) {
                StartupMaintenance *maintenance = services.maintenance;
                return StartupCoordinator::background(token,
                                                      [maintenance, leftOut] {
                                                          StartupMaintenance::Result result = maintenance->run();
                                                          if (result.backupLeftOut)
                                                              leftOut->add(*result.backupLeftOut);
                                                          return result;
                                                      })
                    .then(services.context,
                          [services, token](const StartupMaintenance::Result &result) {
                              return applyMaintenanceResult(services, token, result);
                          })
                    .unwrap();
            }};
}

// Never fails; the update check reports through the update service, the bridge through
// its status.
StartupCoordinator::Job connectionJob(const Services &services)
{
    return {connectionJobName, [services](const CancellationToken &) {
                QFuture<void> bridgeStarted =
                    services.startFeishuBridge ? services.startFeishuBridge() : QtFuture::makeReadyFuture();
                return bridgeStarted.then(services.context, [services] {
                    if (services.dataDirWatcher)
                        services.dataDirWatcher->start();
                    if (services.refreshAvailableUpdate)
                        services.refreshAvailableUpdate();
                });
            }};
}

// The automatic backup's end, and what the backups of this start left out that is new.
struct BackupOutcome {
    std::optional<BackupManager::Result> made;
    std::exception_ptr failure;
    qsizetype leftOutToTell = 0;
};

// Off the main thread. A cancellation passes on; a failure waits in the outcome, so that what
// the earlier backups of the start left out is still told.
BackupOutcome backUp(BackupManager &backups, StartupBackupLeftOut &leftOut)
{
    BackupOutcome outcome;
    try {
        outcome.made = backups.backupIfNeeded(backupIntervalSeconds);
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    if (outcome.made)
        leftOut.add(outcome.made->leftOut);
    outcome.leftOutToTell = leftOut.take();
    return outcome;
}

// The outcome of the automatic backup, told to the window; its failure still ends the job
// with the error, for the coordinator's log line.
void reportBackup(const Services &services, QFuture<BackupOutcome> done)
{
    done.waitForFinished(); // rethrows a cancellation
    if (done.isCanceled())
        throw CancellationError();
    const BackupOutcome outcome = done.result();
    if (outcome.leftOutToTell > 0 && services.showBackupNotice)
        services.showBackupNotice(backupLeftOutNotice(outcome.leftOutToTell));
    if (outcome.failure) {
        if (services.showBackupFailure)
            services.showBackupFailure(backupFailureText(ZaveloError::describe(outcome.failure)));
        std::rethrow_exception(outcome.failure);
    }
    qCInfo(Logger::app, "%s", qUtf8Printable(Logger::privateValue(backupLogText(outcome.made.has_value()))));
}

// The last job that may back up: what this start's backups left out is told at its end,
// whether it backed up, skipped or failed.
StartupCoordinator::Job backupJob(const Services &services, const std::shared_ptr<StartupBackupLeftOut> &leftOut)
{
    return {backupJobName, [services, leftOut](const CancellationToken &token) {
                BackupManager *backups = services.backupManager;
                return StartupCoordinator::background(token, [backups, leftOut] { return backUp(*backups, *leftOut); })
                    .then(services.context, [services](QFuture<BackupOutcome> done) {
                        reportBackup(services, std::move(done));
                    });
            }};
}

} // namespace

QList<StartupCoordinator::Job> make(const Services &services)
{
    // The one place that gathers what every backup of the start left out.
    const auto leftOut = std::make_shared<StartupBackupLeftOut>();
    return {maintenanceJob(services, leftOut), connectionJob(services), backupJob(services, leftOut)};
}

QString restoreToastText(int restoredRecordings)
{
    return QStringLiteral("自动恢复 %1 段录音，已挂在「语音」标签下").arg(restoredRecordings);
}

QString backupLogText(bool wroteBackup)
{
    return wroteBackup ? QStringLiteral("自动备份完成") : QStringLiteral("距上次备份不足 12 小时，跳过");
}

QString backupFailureText(const QString &reason)
{
    return QStringLiteral("自动备份失败：%1\n在备份成功之前，导入、同步和批量删除都会因无法先备份而停止。"
                          "可在“设置 → 数据安全”中重新备份。")
        .arg(reason);
}

QString backupLeftOutNotice(qsizetype count)
{
    return QStringLiteral("自动备份未包含 %1 项无法归档的内容，详见“设置 → 数据安全”").arg(count);
}

} // namespace StartupJobs
