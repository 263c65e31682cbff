#pragma once

#include "Core/Storage/StartupCoordinator.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>

class BackupManager;
class DataDirWatcher;
class QObject;
class SearchIndex;
class StartupMaintenance;

// The work the application does at start beyond building its objects, deferred until the
// window has shown its first timeline: "存储维护" (one-off data maintenance, then the
// indexes and the sidebar brought up to date when it changed data), "连接与更新检查"
// (start watching the data root, then look for an update) and "自动备份" (a backup when the
// newest is 12 hours old or more; a failure is shown in the window, and at its end so is what
// the backups of this start, the maintenance's safety backup among them, left out, when
// something of it is new: StartupBackupLeftOut). The coordinator runs them in this order,
// timed and logged.
namespace StartupJobs {

inline const QString maintenanceJobName = QStringLiteral("存储维护");
inline const QString connectionJobName = QStringLiteral("连接与更新检查");
inline const QString backupJobName = QStringLiteral("自动备份");
inline constexpr double backupIntervalSeconds = 43200;

struct Services {
    // The main-thread object the jobs' continuations run on; it outlives the jobs.
    QObject *context = nullptr;
    StartupMaintenance *maintenance = nullptr;
    SearchIndex *searchIndex = nullptr;
    BackupManager *backupManager = nullptr;
    // None on a test root.
    DataDirWatcher *dataDirWatcher = nullptr;
    // Starts the Feishu bridge; the watcher starts once it has.
    std::function<QFuture<void>()> startFeishuBridge;
    // Re-lists the days that hold memos; none until the window exists.
    std::function<QFuture<void>()> refreshDateIndex;
    // Reloads the window's current timeline as after an outside write; none until the
    // window exists.
    std::function<void()> refreshCurrentTimeline;
    // Looks into the update folder for a newer package; none on a test root.
    std::function<void()> refreshAvailableUpdate;
    // Shows the recovery toast.
    std::function<void(const QString &)> showRestoreToast;
    // Tells of an automatic backup that failed (the window's error alert).
    std::function<void(const QString &)> showBackupFailure;
    // Tells of the backups made at start that left out what they could not archive (a notice).
    std::function<void(const QString &)> showBackupNotice;
};

QList<StartupCoordinator::Job> make(const Services &services);

// "自动恢复 3 段录音，已挂在「语音」标签下".
QString restoreToastText(int restoredRecordings);
// The backup job's log line: "自动备份完成" or "距上次备份不足 12 小时，跳过".
QString backupLogText(bool wroteBackup);
// What the window says when the automatic backup failed with `reason`.
QString backupFailureText(const QString &reason);
// What the window says when the backups made at start left `count` entries out.
QString backupLeftOutNotice(qsizetype count);

} // namespace StartupJobs
