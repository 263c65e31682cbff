#pragma once

#include "Core/Storage/Backup/BackupLeftOut.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>

// What the backups made during one run of the start-up jobs left out (the colour clean-up's
// safety backup, the automatic backup), gathered here and told to the user once per start,
// and only when something is new. What the backups of the last start that made one left out
// is remembered in the user defaults (a digest of each entry, never its path): a start whose
// backups leave out nothing besides it (the same paths, for the same reasons) says nothing,
// so a link kept in a day folder is told once rather than at every backup. A start that makes
// no backup leaves the memory alone; one whose backups leave out nothing clears it, so an
// entry that comes back is told again.
class StartupBackupLeftOut {
public:
    // The entries the last start's backups left out, a digest of each.
    static inline const QString rememberedKey = QStringLiteral("startupBackupLeftOut_v1");

    // What one backup made at start left out (maybe nothing). Any thread.
    void add(const QList<BackupLeftOut> &leftOut);
    // After the run's last backup: the number of entries its backups left out when one of them
    // is new, else 0; remembers them and starts over. Reads and writes the user defaults: off
    // the main thread.
    qsizetype take();

private:
    std::mutex m_lock;
    bool m_backedUp = false;
    QStringList m_entries;
};
