#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/FileLock.h"
#include "Core/Storage/OpenFolder.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

// What a restore cut short by the end of its process left beside the data root, put right by
// the next start before anything makes the root, on the disk as that start found it. A
// restore gives its staging and rescue folders one UUID and holds the staging folder's lock
// from before the folder is made until after it is gone, and after a swap that completed
// until the user has been told (BackupRestorer): a restore whose lock another process holds
// is still running, and the start is refused with nothing touched, the root not made.
//
// The start holds the lock of every restore it finds (made only for a staging folder beside
// a missing root that lacks one) while it decides, and looks again once it holds them: two
// starts never settle one restore twice, and the one that comes second sees it settled or is
// refused.
//
// - The root missing, its restore's rescue and staging folders beside it: the swap was cut
//   between its two moves. The rescue folder goes back as the root, as the restore's own
//   rollback puts it back. The staging folder keeps its lock for the start's removal of
//   leftovers (BackupManager::removeLeftovers()), which takes it off the main thread.
// - The root there, the restore's lock still beside it, no staging folder (or an empty one)
//   and its rescue folder: the swap completed, and its process ended before the user answered
//   its alert. A rescue folder still holding ".backups" was cut before the old archives moved
//   into the restored root: they move now, unless the root has a backups folder of its own
//   (then they stay in the rescue folder, the user told where). The user is told the
//   restore completed and where the journal from before it is; the restore is done and its
//   lock goes, so the next start says nothing more.
// - The root missing and no rescue folder going back: a start is about to make an empty
//   root. A staging folder holding a whole unpacked backup without its rescue folder (a
//   link or file at that name is none) may hold the journal: it loses its lock, so no
//   removal of leftovers ever takes it. It and every rescue folder stay, and the user is
//   told where they are.
// Nothing else is touched: not a rescue folder of a restore that completed and was told (its
// lock is gone), nor anything of a name the system does not give or through a link.
//
// A start cannot tell whether the process before it crashed or was asked to quit (a SIGTERM,
// a logout): its notices say Zavelo was closed.
class InterruptedRestore {
public:
    // Another process holds a restore's lock beside the root: it is restoring a backup.
    class Running : public ZaveloError {
    public:
        Running();
    };

    // Settles what lies beside `dataRoot`; a root that is a link is followed to where it
    // leads, as the restore follows it. Returns what the user must be told, nothing when no
    // restore was found cut short. Throws Running, having touched nothing, while another
    // process holds a restore's lock; nothing else: what fails is logged and told.
    static std::optional<QString> settle(const QString &dataRoot);

private:
    InterruptedRestore(OpenFolder parent, QString rootName);

    // Takes the lock of every restore beside the root, looking again after each round that
    // took one, until the start holds all it found. Throws Running when another holds one.
    void holdRestores();
    // Takes the locks of what look() found that this start does not hold yet; whether it
    // took one.
    bool takeNewLocks();
    void look();
    void run();
    void putRescueBack(const QString &id);
    void finish(const QString &id);
    void carryBackupsOver(const OpenFolder &rescue, const OpenFolder &root, const QString &rescuePath);
    void keepStaging(const QString &stagingName);
    void keepRescue(const QString &rescueName);

    // Whether `name` was found beside the root as an entry of `kind`.
    bool isKind(const QString &name, FileKit::EntryKind kind) const;
    bool isFolder(const QString &name) const;
    // The lock this start holds of the restore of `stagingName`, or none.
    const FileLock *heldLock(const QString &stagingName) const;

    OpenFolder m_parent;
    QString m_rootName;
    // What lay beside the root when the start last looked.
    QHash<QString, FileKit::EntryKind> m_found;
    bool m_rootMissing = false;
    // The restores' locks, by their staging folder's name, held until the start has settled.
    std::map<QString, FileLock> m_locks;
    // What the user is told, a line per restore.
    QStringList m_told;
    // Of the folders that stay beside a root the start makes empty, what each holds.
    QStringList m_keptBesideNewRoot;
};
