#pragma once

#include "Core/Storage/UniqueFd.h"

#include <QString>
#include <optional>
#include <sys/types.h>

class OpenFolder;

// An exclusive flock(2) on a regular file of an open folder, held for the life of the
// object. The kernel lets go of it when the process ends, however it ends, so a lock file
// left by a process that is gone is simply taken. The lock counts only while the locked
// file is still the one at the name: a holder that removes the file between another's
// open and its lock leaves that other holding a file nobody sees, and the other takes the
// new one instead.
//
// The file is opened as OpenFolder::openRegularFileToWrite() opens it (one that must be there
// as OpenFolder::openRegularFile() opens a listed file): without waiting, and only when it is
// a regular file, so a named pipe at the name never blocks.
class FileLock {
public:
    // Takes the lock of `name` in `folder`, making the file when missing; nothing when
    // another holds it. A file the system will not make, open or lock throws its FileError,
    // with the system's reason.
    static std::optional<FileLock> tryTake(const OpenFolder &folder, const QString &name);
    // As tryTake(), but of a file that is there, and never makes one: nothing also when the
    // file is gone, removed by its last holder.
    static std::optional<FileLock> tryTakeExisting(const OpenFolder &folder, const QString &name);
    // As tryTake(), but waits for another holder to let go.
    static FileLock take(const OpenFolder &folder, const QString &name);

    FileLock(FileLock &&) noexcept = default;
    FileLock &operator=(FileLock &&) noexcept = default;

    // The locked file, open for reading and writing (a note of who holds it); for reading
    // only when taken by tryTakeExisting().
    int fd() const { return m_file.get(); }
    // Removes the lock file from `folder`, where it stands now, when it is still this
    // lock's. A failure leaves the file to the next holder.
    void removeFrom(const OpenFolder &folder) const;

private:
    FileLock(UniqueFd file, QString name, dev_t device, ino_t inode);
    // flock(2)'s `operation`: LOCK_EX, with LOCK_NB when it must not wait. A missing file is
    // made when `making`, else it throws FileError(noSuchFile).
    static std::optional<FileLock> lock(const OpenFolder &folder, const QString &name, int operation, bool making);
    // Whether the locked file is still the one at its name in `folder`.
    bool isAt(const OpenFolder &folder) const;

    UniqueFd m_file;
    QString m_name;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
