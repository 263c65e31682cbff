#pragma once

#include "Core/Storage/Backup/BackupManifest.h"
#include "Core/Storage/RootFiles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One archive of the backups folder, for display and checks.
struct BackupFile {
    QString name;
    // Content modification time; the time of listing when the file system gives none.
    QDateTime date;
    qint64 size = 0;

    bool operator==(const BackupFile &other) const = default;
};

// The backups folder "<data root>/.backups": which entries are archives, their order, and
// the retention. An archive is an entry whose name is not hidden and whose extension is
// exactly "zip". Listing order is by name, descending, in code-point order: for the
// fixed-width names the system makes, newest first. Reading never fails; an unreadable
// folder has no archives.
class BackupFolder {
public:
    // `path` is the backups folder of the data root that holds it; it is listed and pruned
    // through that root's gate.
    explicit BackupFolder(QString path);

    const QString &path() const { return m_path; }

    // "zavelo-" + the kind's suffix + "-" + "yyyy-MM-dd_HHmmss" in local time + ".zip".
    static QString defaultArchiveName(BackupArchiveKind kind, const QDateTime &date);
    // The default name with a new UUID before ".zip", so two archives of one second differ.
    static QString uniqueArchiveName(BackupArchiveKind kind, const QDateTime &date);
    // Whether the name has exactly the form uniqueArchiveName gives automatic archives.
    static bool isSystemArchiveName(const QString &name);

    // Archive names in listing order; nothing when the folder cannot be listed.
    std::optional<QStringList> archiveNames() const;
    QList<BackupFile> list() const;
    // Modification time of the first archive in listing order.
    std::optional<QDateTime> lastBackupDate() const;

    // Deletes the system's own archives beyond the newest `keep`, always keeping
    // `justMade` (when given; without it the newest `keep` stay). Archives named by anyone
    // else are never touched: a hand-placed file that sorts first must not push out the
    // archive an import is about to rely on. Failures are silent, and a backups folder that is
    // a link out of the root is not pruned at all.
    void prune(int keep, const QString &justMade) const;
    // The same, and `spared` is neither deleted nor counted (an archive about to be read).
    void prune(int keep, const QString &justMade, const QString &spared) const;

private:
    QString m_path;
    RootFiles m_files;
};
