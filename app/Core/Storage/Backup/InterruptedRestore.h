#pragma once

#include "Core/Storage/FileKit.h"
#include "Core/Storage/FileLock.h"
#include "Core/Storage/OpenFolder.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What a restore cut short by the end of its process left beside the data root, put right by
// the next start before anything makes the root, on the disk as that start found it. A
// restore gives its staging and rescue folders one UUID and holds the staging folder's lock
// from before the folder is made until after it is gone (BackupRestorer): a restore whose
// lock another process holds is still running, and nothing of it is touched.
//
// - The root missing, its restore's rescue and staging folders beside it: the swap was cut
//   between its two moves. The rescue folder goes back as the root, as the restore's own
//   rollback puts it back. The staging folder keeps its lock for the start's removal of
//   leftovers (BackupManager::removeLeftovers()), which takes it off the main thread.
// - The root there, the restore's lock still beside it, no staging folder (or an empty one)
//   and its rescue folder still holding ".backups": the swap was cut before the old archives
//   moved into the restored root. They move now, unless the root has a backups folder of its
//   own (then they stay in the rescue folder, the user told where); the restore is done and
//   its lock goes.
// - The root missing and a staging folder holding a whole unpacked backup without its rescue
//   folder: it may hold the journal, and a start is about to make an empty root beside it. It
//   loses its lock, so no removal of leftovers ever takes it, and stays for the user.
// Nothing else is touched: not a rescue folder of a restore that completed (its lock is
// gone), nor one whose staging folder is missing or has another UUID, nor anything of a name
// the system does not give or through a link.
class InterruptedRestore {
public:
    // Settles what lies beside `dataRoot`; a root that is a link is followed to where it
    // leads, as the restore follows it. Returns what the user must be told, nothing when no
    // restore was found cut short. Never throws: what fails is logged and told.
    static std::optional<QString> settle(const QString &dataRoot);

private:
    InterruptedRestore(OpenFolder parent, QString rootName);

    void run();
    void putRescueBack(const QString &id);
    void carryBackupsOver(const QString &id);
    void keepStaging(const QString &stagingName);

    // Whether `name` was found beside the root as an entry of `kind`.
    bool isKind(const QString &name, FileKit::EntryKind kind) const;
    bool isFolder(const QString &name) const;
    // The restore's lock, taken: nothing while another process holds it or it cannot be had.
    std::optional<FileLock> takeLock(const QString &stagingName) const;

    OpenFolder m_parent;
    QString m_rootName;
    // What lay beside the root when the start looked.
    QHash<QString, FileKit::EntryKind> m_found;
    bool m_rootMissing = false;
    // What the user is told, a line per restore.
    QStringList m_told;
};
