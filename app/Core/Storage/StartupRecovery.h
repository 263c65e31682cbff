#pragma once

#include "Core/Storage/DiskPaths.h"

#include <QString>
#include <optional>

class BackupManager;
class DayStore;

// What a process that died left in the data root, found and put right at the next start,
// before anything else writes and before the first backup: the memo writes it left half
// done (DayStore::finishInterruptedWrites), the attachment files it saved for a memo it
// never wrote (AttachmentSaveNote::settleLeftovers), the files of its voice recordings
// that no draft names any more (a recording kept is named by its draft until its copy is),
// and the work folders, partial archives and surplus archives of its backups and the staging
// folders of its restores (BackupManager::removeLeftovers); and, on their own, the temporary
// files of its writes
// (removeLeftoverTemporaries()). Run it only while this process holds the root
// (DataRootLock): then no other process owns anything of it, and what this process itself
// is writing meanwhile is claimed (ScratchClaim). Blocking: run it off the main thread.
// A restore cut between its moves leaves no root to hold: prepareRoot() puts that right
// first, before the root is made.
class StartupRecovery {
public:
    StartupRecovery(DiskPaths paths, DayStore &dayStore, const BackupManager &backupManager);

    // True when memo files changed place (a trash entry completed, a move finished). Never
    // throws; what fails is logged and left for the next start.
    bool run() const;

    // Removes the ".zavelo-*.tmp" files below the root that no write of this process holds,
    // and stops between two folders at a quit; a quick-input draft written whole takes its
    // name first (DraftStore::finishInterruptedQuickInputSave()). Not part of run(): the
    // application runs it as soon as it holds the root, since the maintenance that runs run()
    // waits for the first timeline, and a start ended within seconds (its quit perhaps cut
    // short, leaving more of them) would otherwise never remove them.
    static void removeLeftoverTemporaries(const DiskPaths &paths);

    // Readies the user's data root at a start, before anything makes it or takes its lock:
    // puts right what a restore cut short left beside it (InterruptedRestore), deciding on
    // the disk as found, then makes the root when it is missing. Returns what the user must
    // be told of it. Throws InterruptedRestore::Running, with nothing made, while another
    // process restores a backup beside the root; nothing else: a root that cannot be made is
    // logged, and the lock that follows says so again.
    static std::optional<QString> prepareRoot(const DiskPaths &paths);

private:
    // Removes the files of the drafts' recordings folder no draft names and no work of this
    // process holds.
    void removeUnnamedRecordings() const;

    DiskPaths m_paths;
    DayStore &m_dayStore;
    const BackupManager &m_backupManager;
};
