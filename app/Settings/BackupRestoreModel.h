#pragma once

#include "Core/Storage/Backup/BackupManager.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class WorkExecutor;

// The backup panel's state and work: a backup on demand, the newest archives, reading the
// manifest of a chosen archive, the latest backup's outcome (a failure, or what it could
// not archive), and the restore behind the confirmation. Backup, restore
// and manifest reading run on the worker pool (drained before the application exits, so a
// quit never cuts a restore between its moves); outcomes arrive on the main thread. A
// restore enters data maintenance first and backs the current data up; after a success
// writes stay frozen and the only way on is to quit. The restore is marked told only once
// its alert is answered (markRestoreTold()): a process that ends while the alert shows
// leaves the telling to the next start, and no start after an answer tells it again. After
// a failure the reason is told first (restoreFailed): the maintenance ends, and with it the
// start-up jobs run again with alerts of their own, only once the reason has been read
// (endFailedRestore()).
class BackupRestoreModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        BackupManager *backups = nullptr;
        // Begin (true) or end (false) of the data maintenance around a restore.
        std::function<void(bool)> onMaintenance;
        // The memo index is rebuilt after a restore.
        std::function<void()> rebuildIndex;
        // Whether the root's writes are frozen.
        std::function<bool()> isFrozen;
        // The worker pool's executor when none.
        WorkExecutor *executor = nullptr;
    };

    static constexpr int listedArchives = 5;
    static inline const QString restoredMessage = QStringLiteral(
        "备份已恢复，写入已暂停。请退出并重新打开 Zavelo。恢复前的数据保留在数据目录同级的 .zavelo-rescue 目录。");

    explicit BackupRestoreModel(Services services, QObject *parent = nullptr);

    bool isBackingUp() const { return m_backingUp; }
    bool isRestoring() const { return m_restoring; }
    bool isReadingManifest() const { return m_readingManifest; }
    const std::optional<QString> &pendingRestorePath() const { return m_pendingPath; }
    const std::optional<BackupManifest> &pendingManifest() const { return m_pendingManifest; }
    QString backupsDir() const { return m_services.backups->backupsDir(); }

    // The first five archives, newest first; read anew on each call.
    QList<BackupFile> recentArchives() const;
    // The latest backup's outcome, whoever made it.
    std::optional<BackupManager::Attempt> lastAttempt() const { return m_services.backups->lastAttempt(); }
    // The line under the buttons for a backup that failed or left something out; nothing
    // for a backup that archived everything.
    static std::optional<QString> lastBackupLine(const BackupManager::Attempt &attempt);
    // The "备份结果" alert's text after a manual backup that made `result`.
    static QString backupDoneText(int maxBackups, const BackupManager::Result &result);

    void runImmediateBackup();
    // The archive the picker returned; its manifest is read, then confirmation is asked.
    void chooseArchive(const QString &path);
    // "确认导入": restores the pending archive.
    void performRestore();
    // The reason of a failed restore has been read: the maintenance ends unless the restore
    // left the writes frozen. Does nothing without a failed restore waiting for it.
    void endFailedRestore();
    // The "导入完成" alert has been answered ("退出 Zavelo" or closed): the restore's note
    // beside the root goes, on the worker pool (BackupRestorer::Completed::markTold()), which
    // the application's end waits for. Does nothing without a restore to tell, or a second time.
    void markRestoreTold();

    // The confirmation's message for a manifest.
    static QString confirmationText(const BackupManifest &manifest);

Q_SIGNALS:
    void changed();
    // The "备份结果" alert.
    void backupResultReady(const QString &message);
    // The "确认导入备份" alert.
    void restoreConfirmationRequested(const QString &message);
    // The "导入完成" alert, which only offers to quit; its answer calls markRestoreTold().
    void restoreSucceeded(const QString &message);
    // The "备份结果" alert of a failed restore ("导入失败：" and the reason); its closing
    // calls endFailedRestore().
    void restoreFailed(const QString &message);
    void restoringChanged(bool restoring);

private:
    WorkExecutor &executor() const;
    void setRestoring(bool restoring);
    void clearPending();

    Services m_services;
    bool m_backingUp = false;
    bool m_restoring = false;
    bool m_readingManifest = false;
    bool m_failedRestoreWaits = false;
    std::optional<QString> m_pendingPath;
    std::optional<BackupManifest> m_pendingManifest;
};
