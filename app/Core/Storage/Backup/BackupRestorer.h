#pragma once

#include "Core/Storage/Backup/ArchiveTool.h"
#include "Core/Storage/FileLock.h"

#include <QString>
#include <functional>
#include <optional>

class DataWriteCoordinator;
class OpenFolder;

// Replaces a data root by the content of a backup archive, on the root's write queue.
// The archive is copied into a staging folder beside the data root first, so the file
// that passes the checks is the file that gets unpacked. Checks, in order: integrity,
// manifest, identity, then from the directory (ZipUnpacker::survey) entry names, symbolic
// links and declared size, the bytes actually unpacked (ZipUnpacker), then every memo file
// of the unpacked data; an archive of more entries than a backup holds is refused before
// all of them. Only then the swap:
// the data root moves to a rescue folder, the staging folder takes its place, and the old
// backups move into the restored root. A failed step is rolled back; a rollback that fails
// freezes writes and names the rescue folder. A successful restore freezes writes until the
// application restarts. A stop request (CancellationError::isRequested() of the calling
// thread) is taken at every step before the swap and leaves the data root untouched.
//
// The staging folder and the rescue folder of one restore carry the same UUID, and the
// staging folder a lock beside it under its name and ".lock", held until it is gone; after a
// swap that completed, the lock stays held until the user has been told (Completed). A start
// puts right a swap cut short, before it makes the root (InterruptedRestore): the rescue
// folder goes back as the root when the cut fell between the two moves, the old backups move
// into the restored root when it fell before they did, and a swap that completed untold is
// told. Then a staging folder whose lock is free and whose rescue folder is not beside it is
// what a restore cut short left, and goes (BackupManager::removeLeftovers()). A quit does not
// wait for the staging folder's removal: it stops between two entries and leaves the rest,
// with the lock, to the next start.
//
// `dataRoot` is the root as it is renamed: give it with symbolic links resolved, so that a
// linked root is restored where it leads and the link stays.
class BackupRestorer {
public:
    enum class Step { saveOriginal, installRestored, preserveBackups };

    // A restore that completed: its lock, still held, on the file beside the root in the
    // folder at `parentPath`. The file goes once the user has been told; a process that ends
    // before leaves it, and the next start tells the user instead (InterruptedRestore).
    struct Completed {
        QString parentPath;
        FileLock lock;

        // The user has been told: the file goes, so no start tells it again. Removes a file
        // beside the root: call it off the main thread. Never throws.
        void markTold() const;
    };

    // The folders beside the data root, each followed by the restore's UUID.
    static inline const QString stagingPrefix = QStringLiteral(".zavelo-staging-");
    static inline const QString rescuePrefix = QStringLiteral(".zavelo-rescue-");
    // Beside the staging folder, under its name: its lock.
    static inline const QString lockSuffix = QStringLiteral(".lock");

    // Whether the staging folder `stagingName` of `parent` is of a restore cut before its
    // unpacking ended: empty, or still holding the archive's copy (whole or being written),
    // which the unpacking's end removes. Such a folder holds no journal. False when it cannot
    // be read.
    static bool holdsArchiveCopy(const OpenFolder &parent, const QString &stagingName);

    // The most entries a backup may hold. A very large journal (100,000 memos over years
    // of day folders, each with a few attachments, and its trash) holds a few hundred
    // thousand; more are refused before anything walks them, so a planted archive of empty
    // entries cannot make a restore create millions of files.
    static constexpr quint64 maxEntries = 1000000;
    // The most a backup may unpack to, whatever the room. Such a journal, its photos,
    // recordings and some videos included, is tens of GB; past a terabyte an archive is no
    // journal but one made to fill the disk where the free space cannot be read.
    static constexpr qint64 maxUnpackedBytes = qint64(1) << 40;
    using StepHook = std::function<void(Step)>;

    BackupRestorer(QString dataRoot, ArchiveTool tool);

    // Called just before each swap step; what it throws counts as that step's failure.
    void setBeforeStep(StepHook hook) { m_beforeStep = std::move(hook); }
    // The most the archive may unpack to; by default the free space beside the data root.
    void setMaxRestoredBytes(std::optional<qint64> bytes) { m_maxRestoredBytes = bytes; }

    // Throws DataWriteCoordinator::WriteError::maintenance when writes are frozen,
    // BackupError for a refused archive or a failed swap, CancellationError, and the errors
    // of the tools and the file system unchanged.
    Completed restore(const QString &archivePath) const;

private:
    struct Workspace {
        QString stagingName;
        QString staging;
        QString rescue;
        QString archiveCopy;
    };

    Completed restoreOnQueue(DataWriteCoordinator &coordinator, const QString &archivePath) const;
    // Both return the most the archive may unpack to.
    qint64 checkArchive(const QString &archivePath, const QString &stagingParent) const;
    qint64 checkEntries(const QString &archivePath, const QString &stagingParent) const;
    void unpack(const QString &archivePath, const QString &staging, qint64 limit) const;
    void swap(DataWriteCoordinator &coordinator, const Workspace &workspace) const;
    // Brings the running instance's lock file from the rescue folder into the new root.
    void keepRootLock(const Workspace &workspace) const;
    [[noreturn]] void rollBackFromRescue(DataWriteCoordinator &coordinator, const Workspace &workspace,
                                         const QString &cause) const;
    [[noreturn]] void failRollback(DataWriteCoordinator &coordinator, const Workspace &workspace,
                                   const QString &reason) const;
    // Runs one move of the swap; the text of its failure, or nothing when it went through.
    std::optional<QString> runStep(Step step, const std::function<void()> &move) const;

    QString m_dataRoot;
    ArchiveTool m_tool;
    StepHook m_beforeStep;
    std::optional<qint64> m_maxRestoredBytes;
};
