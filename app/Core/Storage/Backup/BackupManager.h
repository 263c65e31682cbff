#pragma once

#include "Core/Storage/Backup/ArchiveTool.h"
#include "Core/Storage/Backup/BackupError.h"
#include "Core/Storage/Backup/BackupFolder.h"
#include "Core/Storage/Backup/BackupLeftOut.h"
#include "Core/Storage/Backup/BackupManifest.h"
#include "Core/Storage/Backup/BackupRestorer.h"
#include "Core/Storage/Backup/CancellationError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// Verified ZIP backups of a data root in its ".backups" folder, and the restore of one.
//
// A backup takes a consistent snapshot of the root while holding the root's write queue
// (hard links where the file system allows, see SnapshotCopier: about a second at a hundred
// thousand memos), compresses and tests it outside the queue under a hidden ".partial" name,
// renames the tested archive into place and prunes the system's own archives to `maxBackups`.
// What cannot be archived (links, special files, what this user may not read) is left out
// and reported with the archive. Backup and restore block their caller: call them off the
// main thread. A caller stops a backup or restore in progress with
// QThread::requestInterruption() on the thread that runs it, or every one with stop().
//
// Each backup and restore resolves the data root once, before it touches anything: a root
// that is a symbolic link is backed up and restored where it leads, and the link stays.
class BackupManager {
public:
    using ArchiveKind = BackupArchiveKind;
    using BackupManifest = ::BackupManifest;
    using BackupFile = ::BackupFile;
    using BackupError = ::BackupError;
    using RestoreStep = BackupRestorer::Step;
    using BeforeCompression = std::function<void()>;
    using BeforeRestoreStep = BackupRestorer::StepHook;

    // A backup made.
    struct Result {
        QString archivePath;
        // What the archive does not hold because it cannot be archived, sorted by path.
        QList<BackupLeftOut> leftOut;
    };
    // How the latest backup of this manager ended (one stopped by a stop request aside).
    struct Attempt {
        QDateTime endedAt;
        // The error's text when it failed.
        std::optional<QString> failure;
        QList<BackupLeftOut> leftOut;

        bool operator==(const Attempt &other) const = default;
    };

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

    // Makes one automatic archive, prunes and returns the archive with what it left out.
    // Throws BackupError, FileError, DataWriteCoordinator::WriteError (frozen root),
    // ZipToolKit::StartError and CancellationError; whatever happens, no work folder or
    // partial file stays behind, but for a process that dies and for a quit, which does not
    // wait for the work folder's removal: the next start removes what remains (see
    // removeLeftovers()).
    Result backup();
    // The same, but the pruning never deletes the archive at `sparedArchive` (the safety
    // backup before a restore must not delete the archive the restore is about to read).
    Result backupSparing(const QString &sparedArchive);

    // The latest backup's outcome; nothing before the first. Any thread.
    std::optional<Attempt> lastAttempt() const;

    // Asks every backup and restore of this manager, running or yet to come, to stop: each
    // ends at its next check with CancellationError, its tools stopped and its work files
    // gone, the data root as it was (a restore already moving folders finishes its moves).
    // For quitting; any thread.
    void stop();

    // Removes what backups and restores of processes that died or quit left, and prunes the
    // archives to `maxBackups` (a process that died between the new archive and the pruning
    // left one too many): beside the root, backups' work folders and restores' staging
    // folders (BackupRestorer) whose owner is gone (the lock beside each is free; one
    // without a lock, made by an earlier build or kept for the user by a start that found
    // the root missing (InterruptedRestore), when it is older than this process and, for a
    // staging folder, still holds the archive's copy), whole or partly removed, and in the
    // backups folder the partial archives and zip's temporary files that no backup of this
    // process is writing (nothing when that folder is a link out of the root). A staging
    // folder stays while the root is missing or its restore's rescue folder stands beside
    // it: the swap was cut between its moves, and it may hold the journal. Only folders
    // of the names the system gives are touched, never through a link. Call it while this
    // process holds the root (DataRootLock): then no other process writes into its backups
    // folder. A stop of the calling thread's work (a quit) ends the removal of a folder
    // between two entries; the folder keeps its lock, and the next call removes the rest.
    // Never throws; touches nothing else.
    void removeLeftovers() const;

    // ".zavelo-backup-work-": the work folders beside the data root.
    static inline const QString workFolderPrefix = QStringLiteral(".zavelo-backup-work-");
    // Backs up unless the newest archive, or the newest this manager made, is younger than
    // `minIntervalSeconds`; returns the backup it made, nothing when it skipped. An archive
    // dated in the future does not count as recent.
    std::optional<Result> backupIfNeeded(double minIntervalSeconds);

    // Replaces the data root by the archive's content; see BackupRestorer. The restore that
    // completed keeps its lock held beside the root, here until takeCompletedRestore(): a
    // process that ends before the user is told leaves its file, and the next start tells the
    // user the restore completed (InterruptedRestore).
    void restore(const QString &archivePath);
    // The restore that completed, handed to whoever tells the user; nothing without one.
    std::optional<BackupRestorer::Completed> takeCompletedRestore();

private:
    // The data root with symbolic links resolved (as given when it does not exist).
    QString resolvedRoot() const;
    // The folder that holds the resolved data root: the work folders lie there.
    QString parentOfRoot() const;
    // Stops this thread's work when stop() is asked, while it lives.
    CancellationError::Scope stopScope() const;
    Result createArchive(const QString &archivePath, ArchiveKind kind, bool includesVersions);
    // The two halves of removeLeftovers(): the work and staging folders beside the root, the
    // partial archives in the backups folder.
    void removeWorkLeftovers() const;
    void removeArchiveLeftovers() const;
    // Runs on the write queue; returns what was left out.
    QList<BackupLeftOut> takeSnapshot(const QString &snapshotFolder, const QStringList &excludedPaths,
                                      ArchiveKind kind, bool includesVersions);
    void recordAttempt(Attempt attempt);

    QString m_dataRoot;
    int m_maxBackups;
    BeforeCompression m_beforeCompression;
    QString m_buildNumber;
    ArchiveTool m_tool;

    mutable std::mutex m_restoreSettingsLock;
    BeforeRestoreStep m_beforeRestoreStep;
    std::optional<qint64> m_maxRestoredBytes;

    // The restore that completed, until it is handed on.
    std::mutex m_completedRestoreLock;
    std::optional<BackupRestorer::Completed> m_completedRestore;

    std::atomic<bool> m_stopped{false};
    mutable std::mutex m_attemptLock;
    std::optional<Attempt> m_lastAttempt;
    // When the newest backup this manager made ended.
    std::optional<QDateTime> m_lastMadeAt;
};
