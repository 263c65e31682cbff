/*
 * Builds the start-up jobs as closures over a shared set of services, for a coordinator to run.
 * Slow work, the maintenance run and the backup, goes through StartupCoordinator::background, and
 * its result comes back in a continuation on services.context, where the services and callbacks
 * are used. A maintenance run that changed data leads into a chain of reloads, and its toast waits
 * for the end of that chain. Callbacks left empty are skipped, so a chain still finishes without
 * them.
 */
#include "StartupJobs.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataDirWatcher.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/StartupMaintenance.h"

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
    // The rebuild comes before the warm-up, so that what is warmed up is the index of the changed
    // data. The unwrap() below makes the timeline and the sidebar wait until the date index has
    // finished reloading, not merely begun.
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
    // The count is copied because `result` is only a reference, which may be gone when the toast
    // is shown after the reloads. With 2 restored and `changed` set, the toast for 2 follows the
    // reloads; with 0 there is none.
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

StartupCoordinator::Job maintenanceJob(const Services &services)
{
    return {maintenanceJobName, [services](const CancellationToken &token) {
                StartupMaintenance *maintenance = services.maintenance;
                return StartupCoordinator::background(token, [maintenance] { return maintenance->run(); })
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
                // Without a bridge starter a finished future stands in, so the watcher and the
                // update check still start. A bridge future that failed or was cancelled would
                // skip both.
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

StartupCoordinator::Job backupJob(const Services &services)
{
    return {backupJobName, [services](const CancellationToken &token) {
                BackupManager *backups = services.backupManager;
                return StartupCoordinator::background(token,
                                                      [backups] { return backups->backupIfNeeded(backupIntervalSeconds); })
                    .then(services.context, [](bool wroteBackup) {
                        // The text states the 12 hours itself: a change of backupIntervalSeconds
                        // must be made here too.
                        qCInfo(Logger::app).noquote() << Logger::withPrivate(
                            u"自动备份：%1", wroteBackup ? QStringLiteral("完成") : QStringLiteral("距上次备份不足 12 小时，跳过"));
                    });
            }};
}

} // namespace

// The jobs hold copies of `services`, but the objects its pointers name must outlive them.
QList<StartupCoordinator::Job> make(const Services &services)
{
    return {maintenanceJob(services), connectionJob(services), backupJob(services)};
}

QString restoreToastText(int restoredRecordings)
{
    return QStringLiteral("自动恢复 %1 段录音，已挂在「语音」标签下").arg(restoredRecordings);
}

} // namespace StartupJobs
