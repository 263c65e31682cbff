#pragma once

#include "Core/Storage/Backup/ArchiveTool.h"
#include "Core/Storage/Backup/BackupError.h"
#include "Core/Storage/Backup/BackupFolder.h"
#include "Core/Storage/Backup/BackupManifest.h"
#include "Core/Storage/Backup/BackupRestorer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>
#include <functional>
#include <mutex>
#include <optional>

// Verified ZIP backups of a data root in its ".backups" folder, and the restore of one.
//
// A backup copies a consistent snapshot of the root while holding the root's write queue,
// compresses and tests it outside the queue under a hidden ".partial" name, renames the
// tested archive into place and prunes the system's own archives to `maxBackups`. Backup
// and restore block their caller: call them off the main thread. A caller stops a backup
// in progress with QThread::requestInterruption() on the thread that runs it.
class BackupManager {
public:
    using ArchiveKind = BackupArchiveKind;
    using BackupManifest = ::BackupManifest;
    using BackupFile = ::BackupFile;
    using BackupError = ::BackupError;
    using RestoreStep = BackupRestorer::Step;
    using BeforeCompression = std::function<void()>;
    using BeforeRestoreStep = BackupRestorer::StepHook;

    // `beforeCompression` runs after the snapshot, before zip starts; what it throws ends
    // the backup. `programs` names the zip and unzip to run.
    BackupManager(QString dataRoot, int maxBackups, BeforeCompression beforeCompression = {},
                  ZipToolKit::Programs programs = {});

    const QString &dataRoot() const { return m_dataRoot; }
    int maxBackups() const { return m_maxBackups; }
    QString backupsDir() const;
    static inline const QString manifestFilename = BackupManifest::fileName;

    // The build number the manifests of new archives carry (none by default). Set it
    // before the first backup.
    void setBuildNumber(const QString &buildNumber) { m_buildNumber = buildNumber; }
    // Called just before each swap step of a restore; what it throws fails that step.
    void setBeforeRestoreStep(BeforeRestoreStep hook);
    // The most a restored archive may unpack to; by default the free disk space.
    void setMaxRestoredBytes(std::optional<qint64> bytes);

    static QString defaultArchiveName(ArchiveKind kind, const QDateTime &date);

    // Archives of the backups folder, newest first. Never fails.
    QList<BackupFile> listBackups() const;
    // Modification time of the first archive in listing order.
    std::optional<QDateTime> lastBackupDate() const;
    // Throws BackupError::manifestNotFound, DecodingError or ZipToolKit::StartError.
    BackupManifest readManifest(const QString &archivePath) const;

    // Makes one automatic archive, prunes and returns the archive's path. Throws
    // BackupError, FileError, DataWriteCoordinator::WriteError (frozen root),
    // ZipToolKit::StartError and CancellationError; whatever happens, no work folder or
    // partial file stays behind (but for a process that dies: see removeLeftovers()).
    QString backup();
    // The same, but the pruning never deletes the archive at `sparedArchive` (the safety
    // backup before a restore must not delete the archive the restore is about to read).
    QString backupSparing(const QString &sparedArchive);

    // Removes what backups of processes that died left, and prunes the archives to
    // `maxBackups` (a process that died between the new archive and the pruning left one
    // too many): work folders beside the root whose owner is gone (the lock beside each is
    // free; one without a lock, made by an earlier build, when it is older than this
    // process), and in
    // the backups folder the partial archives and zip's temporary files that no backup of
    // this process is writing. Call it while this process holds the root (DataRootLock):
    // then no other process writes into its backups folder. Never throws; touches nothing
    // else.
    void removeLeftovers() const;

    // ".zavelo-backup-work-": the work folders beside the data root.
    static inline const QString workFolderPrefix = QStringLiteral(".zavelo-backup-work-");
    // Backs up unless the newest archive is younger than `minIntervalSeconds`; returns
    // whether it did. An archive dated in the future does not count as recent.
    bool backupIfNeeded(double minIntervalSeconds);

    // Replaces the data root by the archive's content; see BackupRestorer.
    void restore(const QString &archivePath);

private:
    // The folder that holds the data root: the work folders lie there.
    QString parentOfRoot() const;
    void createArchive(const QString &archivePath, ArchiveKind kind, bool includesVersions);
    // Runs on the write queue; stops when `caller`, the thread of the backup, is asked to.
    void takeSnapshot(const QString &snapshotFolder, const QStringList &excludedPaths, ArchiveKind kind,
                      bool includesVersions, const QThread *caller);

    QString m_dataRoot;
    int m_maxBackups;
    BeforeCompression m_beforeCompression;
    QString m_buildNumber;
    ArchiveTool m_tool;

    mutable std::mutex m_restoreSettingsLock;
    BeforeRestoreStep m_beforeRestoreStep;
    std::optional<qint64> m_maxRestoredBytes;
};
