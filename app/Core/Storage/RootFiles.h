#pragma once

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The file steps of one data root: FileKit's, with the same names, results and errors,
// each refused (FileError outsideRoot, nothing done, logged) when its path leads out of
// the root through a symbolic link. A folder of the root may be a link that a sync tool or
// the user put there; following it out would read, change, move in or delete files that
// are not the journal's.
//
// A write, move or removal is checked at the folder it changes (every link on the way to
// it followed), never at the entry itself: the entry is replaced, renamed or unlinked, not
// followed. A read or a listing is checked at what was opened. Links that stay inside the
// root are followed as any path. The root itself may be a link: it is resolved once per
// process, and what lies inside it is what lies below its resolved place.
//
// Reads and listings take only regular files and folders: a read of a pipe, socket or
// device is refused (FileError notRegularFile) and a listing leaves them out; both are
// logged once per path.
class RootFiles {
public:
    explicit RootFiles(const QString &rootPath);

    // Reading (FileKit::readFile and the rest): only regular files inside the root.
    QByteArray readFile(const QString &path, qint64 limit) const;
    QString readUtf8(const QString &path, qint64 limit) const;
    // For readers that hand the open file on (an image decoder).
    UniqueFd openRegularFile(const QString &path) const;
    bool sameContent(const QString &a, const QString &b) const;

    // Every entry of a folder inside the root, with its kind.
    QList<FileKit::FolderEntry> folderEntries(const QString &dir, bool includeHidden = false) const;
    // The names of the folder's files, folders and links; pipes, sockets and devices are
    // left out (and logged).
    QStringList entryNames(const QString &dir, bool includeHidden = false) const;

    // Changing (FileKit's steps of the same names).
    void makePath(const QString &dir) const;
    void writeAtomically(const QString &path, const QByteArray &data) const;
    bool writeIfFree(const QString &path, const QByteArray &data) const;
    bool writeIfFree(const QString &path, const std::function<void(const FileKit::Append &append)> &fill) const;
    bool moveIfFree(const QString &from, const QString &to) const;
    void moveNoReplace(const QString &from, const QString &to) const;
    // `to` must lie in the root; `from` too, unless it lies outside the root's folder
    // altogether (a file the user picked to attach).
    void copyNoReplace(const QString &from, const QString &to) const;
    bool removeFile(const QString &path) const;
    bool removeRecursively(const QString &path) const;

    // Throws FileError(outsideRoot), naming `step`, unless `path` lies in the root once every
    // link on its way is followed. A path of which only a beginning exists is checked at its
    // deepest existing folder (what is missing will be made as plain folders); a path whose
    // root does not exist yet lies in the root.
    void requireInside(const QString &path, FileError::Kind step) const;

private:
    // requireInside() from `start` (`path` or a folder above it); errors name `path`.
    void requireResolvesInside(const QString &start, FileError::Kind step, const QString &path) const;
    // requireInside() for the folder that holds `path`.
    void requireFolderInside(const QString &path, FileError::Kind step) const;
    // Throws unless the open file `fd`, opened at `path`, lies in the root.
    void requireOpenedInside(int fd, const QString &path) const;
    bool isBelowRoot(const QString &cleanPath) const;
    bool liesInResolvedRoot(const QString &resolvedPath) const;
    [[noreturn]] void refuse(FileError::Kind step, const QString &path) const;

    // Absolute, without "." and ".." components; links not resolved.
    QString m_root;
};
