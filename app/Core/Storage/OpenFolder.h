#pragma once

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct stat;

// One folder, opened once. Each step names an entry of the folder and acts relative to the
// open folder (openat, renameat, unlinkat), never on the folder's path again: a folder on
// the way that is swapped meanwhile, for a link say, changes nothing about where a step
// lands. The steps are FileKit's, with the same durability, results and errors (FileKit's
// path steps are these, on the folder that holds the path).
//
// A changed entry is never followed: it is replaced, renamed or unlinked. A read follows a
// link at its name, as any read does.
class OpenFolder {
public:
    // The folder at `path`, every link on the way followed. A failure throws FileError of
    // `step` naming `nameInErrors`.
    static OpenFolder open(const QString &path, FileError::Kind step, const QString &nameInErrors);
    // Takes the open folder `fd` (O_PATH is enough), known as `path` in errors.
    OpenFolder(UniqueFd fd, QString path);

    int fd() const { return m_fd.get(); }
    const QString &path() const { return m_path; }
    // The entry's path, for errors and logs.
    QString pathOf(const QString &name) const;

    // Reading.
    // FileKit::folderEntries() of this folder.
    QList<FileKit::FolderEntry> entries(bool includeHidden = false) const;
    // FileKit::openRegularFile() of the entry; `info`, when given, gets what the open file is.
    UniqueFd openRegularFile(const QString &name, struct stat *info = nullptr) const;
    // As above for an entry entries() gave: one listed as a regular file is opened without
    // asking first, and checked once open.
    UniqueFd openRegularFile(const FileKit::FolderEntry &entry, struct stat *info = nullptr) const;
    QByteArray readFile(const QString &name, qint64 limit) const;
    // Whether the entry exists, a link counting as itself.
    bool exists(const QString &name) const;
    // The folder `name` of this one, never through a link: nothing when the entry is
    // missing, a link or no folder.
    std::optional<OpenFolder> subfolder(const QString &name) const;

    // Changing (FileKit's steps of the same names).
    // The regular file `name`, made when missing, open for reading and writing in place (a
    // lock file); `info`, when given, gets what the open file is. A link or anything but a
    // regular file at the name throws FileError(notRegularFile) and is never opened.
    UniqueFd openRegularFileToWrite(const QString &name, struct stat *info = nullptr) const;
    // Adds `data` at the end of the regular file `name`, made when missing, as
    // openRegularFileToWrite() opens it; nothing is flushed (a log's line).
    void append(const QString &name, QByteArrayView data) const;
    void writeAtomically(const QString &name, const QByteArray &data) const;
    bool writeIfFree(const QString &name, const std::function<void(const FileKit::Append &append)> &fill) const;
    // Copies the open regular file `source` (`sourcePath` in errors) to `name`, durably; a
    // taken name throws FileError(fileExists) and stays untouched. A copy `stopped` ends
    // between pieces throws CancellationError and leaves nothing behind.
    void copyNoReplace(int source, const QString &sourcePath, const QString &name,
                       const FileKit::StopRequest &stopped = {}) const;
    // Moves the entry `name` to `targetName` in `target` unless that is taken (false).
    bool moveIfFree(const QString &name, const OpenFolder &target, const QString &targetName) const;
    bool removeFile(const QString &name) const;
    bool removeRecursively(const QString &name) const;
    // As removeRecursively(), but flushes nothing (FileKit::discardTree). Asks `stopped`
    // (when given) before each entry and throws CancellationError once it answers true,
    // leaving what it has not reached.
    bool discardTree(const QString &name, const FileKit::StopRequest &stopped = {}) const;
    // Makes the folder `name` unless it exists; its new entry is flushed.
    void makeFolder(const QString &name) const;

    // Flushes the folder's entries to the disk. The step before it has happened: a failure
    // (a folder that may be written but not read cannot be flushed) is logged, not thrown.
    void sync() const;
    // As sync(), for the folder at `path`.
    static void sync(const QString &path);

private:
    // The regular file `name`, made when missing, opened with `access` (O_RDWR, or
    // O_WRONLY | O_APPEND) as openRegularFileToWrite() describes.
    UniqueFd openToWrite(const QString &name, int access, struct stat *info) const;

    UniqueFd m_fd;
    QString m_path;
};
