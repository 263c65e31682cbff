#pragma once

#include <QSet>
#include <QString>
#include <QThread>

// Copies a data root into a snapshot folder for compression: files with their content,
// permission bits and times, folders recursively, never through a symbolic link. Left
// out: ".DS_Store", ".zavelo-archive-*" and the temporary files of writes (".zavelo-*.tmp",
// scratch of a write in progress or of a process that died) at any depth, the given paths,
// and at the root
// ".backups", ".updates", ".versions" (unless versions are included), an old manifest and
// the running instance's lock file.
class SnapshotCopier {
public:
    // The copy stops when `requester` (by default the thread that makes the copier) is
    // asked to stop: the copy itself may run on the write queue's thread.
    SnapshotCopier(const QString &sourceRoot, const QStringList &excludedPaths, bool includesVersions,
                   const QThread *requester = QThread::currentThread());

    // Fills `destination`, an existing empty folder. Throws BackupError::snapshotFailed at
    // the first symbolic link (an archive holding one could not be restored safely),
    // FileError when a file or folder cannot be read or written, and CancellationError.
    void copy(const QString &destination) const;

private:
    bool isExcluded(const QString &name, const QString &path, bool atRoot) const;
    void copyFolder(const QString &source, const QString &destination, bool atRoot) const;

    QString m_sourceRoot;
    QSet<QString> m_excludedPaths;
    QSet<QString> m_excludedRootNames;
    const QThread *m_requester;
};
