#pragma once

#include "Core/Storage/Backup/BackupLeftOut.h"
#include "Core/Storage/Backup/CancellationError.h"

#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

struct stat;

// Takes a snapshot of a data root for compression: a folder tree of its own, never through
// a symbolic link, whose files are hard links to the root's files where the file system
// allows. Every change the application makes to a memo, trash, version, attachment or
// configuration file replaces the file with a new one (an atomic rename), so a link keeps
// the content of the moment it was made while later writes go on: the snapshot is a fixed
// view made in a fraction of the time a copy takes. Copied instead, with content,
// permission bits and times: the files of ".drafts" (the drafts, written beside the write
// queue, each taken while `holdDrafts` keeps their writers out, one draft at a time; any
// other file there without) and its recordings (growing while recorded),
// the files of ".meta" (appended in place), and every file a link is refused for (another
// file system, too many links, a file not the user's own). Left out: ".DS_Store",
// ".zavelo-archive-*" and the temporary files of writes (".zavelo-*.tmp", scratch of a write
// in progress or of a process that died) at any depth, the given paths, and at the root
// ".backups", ".updates", ".versions" (unless versions are included), an old manifest and
// the running instance's lock file. Left out and reported: what cannot be archived
// (symbolic links, pipes, sockets and devices, files and folders this user may not read).
// Nothing that reads the snapshot may change its files: they may be the root's.
class SnapshotCopier {
public:
    // Runs the copy of one draft file; by default at once.
    using DraftHold = std::function<void(const std::function<void()> &copy)>;

    // The copy stops when `stopRequested` answers true (by default when the work of the
    // thread that makes the copier is asked to stop: the copy itself may run on the write
    // queue's thread), between two entries and between two pieces of a file copied.
    SnapshotCopier(const QString &sourceRoot, const QStringList &excludedPaths, bool includesVersions,
                   CancellationError::StopRequest stopRequested = CancellationError::currentRequest(),
                   DraftHold holdDrafts = {});

    // Fills `destination`, an existing empty folder, and returns what was left out, sorted
    // by path. Throws FileError when the root cannot be listed or the snapshot cannot be
    // written, and CancellationError.
    QList<BackupLeftOut> copy(const QString &destination) const;

private:
    enum class Method { link, copy };
    struct Entry;

    bool isExcluded(const QString &name, const QString &path, bool atRoot) const;
    void checkStop() const;
    void leaveOut(const QString &path, BackupLeftOut::Reason reason, bool isFolder = false) const;
    // What of the folder goes into the snapshot, each looked at once; nothing when the
    // folder cannot be listed (then it is left out, unless it is the root).
    std::optional<QList<Entry>> entriesOf(const QString &source, bool atRoot) const;
    // Under the root, its folders are filled on the worker pool at the same time. False
    // when the folder was left out: `destination` is gone again.
    bool copyFolder(const QString &source, const QString &destination, bool atRoot, Method method) const;
    void placeFile(const QString &source, const QString &target, const struct stat &status, Method method) const;

    QString m_sourceRoot;
    QSet<QString> m_excludedPaths;
    QSet<QString> m_excludedRootNames;
    QString m_draftsPath;
    QString m_metaPath;
    CancellationError::StopRequest m_stopRequested;
    DraftHold m_holdDrafts;
    // Set at the first refusal that holds for every file (another file system).
    mutable std::atomic<bool> m_linksRefused{false};
    mutable std::mutex m_leftOutLock;
    mutable QList<BackupLeftOut> m_leftOut;
};
