#pragma once

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The file steps of one data root: FileKit's, with the same names, results and errors.
//
// Reads and listings follow links wherever they lead: a day folder, memo or photo that is
// a link to a place outside the root (put there by a sync tool or the user) is the
// journal's to show. Nothing that changes a file follows a link out of the root: a write,
// move, removal or new folder whose path a link would lead out of the root is refused
// (FileError outsideRoot, nothing done, logged), as changing it would change, move in or
// delete files that are not the journal's.
//
// A change is checked at the folder it changes (every link on the way to it followed),
// never at the entry itself: the entry is replaced, renamed or unlinked, not followed.
// Links that stay inside the root are followed as any path. The root itself may be a
// link: it is resolved once per process, and what lies inside it is what lies below its
// resolved place.
//
// Reads and listings take only regular files and folders: a read of a pipe, socket or
// device is refused (FileError notRegularFile) and a listing leaves them out; both are
// logged once per path.
class RootFiles {
public:
    explicit RootFiles(const QString &rootPath);

    // Reading (FileKit::readFile and the rest): only regular files, links followed.
    QByteArray readFile(const QString &path, qint64 limit) const;
    QString readUtf8(const QString &path, qint64 limit) const;
    // For readers that hand the open file on (an image decoder).
    UniqueFd openRegularFile(const QString &path) const;
    bool sameContent(const QString &a, const QString &b) const;

    // Every entry of a folder, with its kind.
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
    // `to` must lie in the root; `from` is read wherever it lies (a linked file of the root,
    // a file the user picked to attach).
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
    bool isBelowRoot(const QString &cleanPath) const;
    bool liesInResolvedRoot(const QString &resolvedPath) const;
    [[noreturn]] void refuse(FileError::Kind step, const QString &path) const;

    // Absolute, without "." and ".." components; links not resolved.
    QString m_root;
};
