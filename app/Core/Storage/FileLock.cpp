/*
 * Takes an exclusive flock(2) on a named file of an open folder and hands it out only once the
 * name is seen to lead to the very file that was locked. The ways of taking it differ in their
 * flags and in whether a missing file is made, but all run through one loop that opens, locks and
 * compares. The device and inode read at opening stay with the lock, so that removal can make the
 * same comparison later.
 */
#include "Core/Storage/FileLock.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/OpenFolder.h"

#include <QFile>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Whether the entry `name` of `folder` is the file of `device` and `inode`.
bool isFileAtName(const OpenFolder &folder, const QString &name, dev_t device, ino_t inode)
{
    struct stat atName {};
    return ::fstatat(folder.fd(), QFile::encodeName(name).constData(), &atName, AT_SYMLINK_NOFOLLOW) == 0
        && atName.st_dev == device && atName.st_ino == inode;
}

} // namespace

FileLock::FileLock(UniqueFd file, QString name, dev_t device, ino_t inode)
    : m_file(std::move(file)), m_name(std::move(name)), m_device(device), m_inode(inode)
{
}

std::optional<FileLock> FileLock::tryTake(const OpenFolder &folder, const QString &name)
{
    return lock(folder, name, LOCK_EX | LOCK_NB, true);
}

std::optional<FileLock> FileLock::tryTakeExisting(const OpenFolder &folder, const QString &name)
{
    try {
        return lock(folder, name, LOCK_EX | LOCK_NB, false);
    } catch (const FileError &error) {
        if (error.kind() == FileError::Kind::noSuchFile)
            return std::nullopt;
        throw;
    }
}

FileLock FileLock::take(const OpenFolder &folder, const QString &name)
{
    return *lock(folder, name, LOCK_EX, true);
}

std::optional<FileLock> FileLock::lock(const OpenFolder &folder, const QString &name, int operation, bool making)
{
    // Each round opens the name afresh: when the file was replaced before the lock came, waiting
    // longer on the old one gains nothing. After eight such rounds it gives up with EAGAIN.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat info {};
        // A lock needs no write access: one that must be there is only opened, never through a
        // link.
        UniqueFd file = making ? folder.openRegularFileToWrite(name, &info)
                               : folder.openRegularFile(FileKit::FolderEntry{name, FileKit::EntryKind::file}, &info);
        int result;
        // A signal can break off a waiting flock(); EINTR means ask again, not failure.
        do {
            result = ::flock(file.get(), operation);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            if (errno == EWOULDBLOCK)
                return std::nullopt;
            FileError::throwFromErrno(FileError::Kind::writeFailed, folder.pathOf(name));
        }
        if (isFileAtName(folder, name, info.st_dev, info.st_ino))
            return FileLock(std::move(file), name, info.st_dev, info.st_ino);
    }
    FileError::throwFromErrno(FileError::Kind::writeFailed, folder.pathOf(name), EAGAIN);
}

bool FileLock::isAt(const OpenFolder &folder) const
{
    return m_file.isValid() && isFileAtName(folder, m_name, m_device, m_inode);
}

void FileLock::removeFrom(const OpenFolder &folder) const
{
    // Without this test a file that someone else has since put at the name would be removed
    // instead.
    if (!isAt(folder))
        return;
    try {
        folder.removeFile(m_name);
    } catch (const FileError &) {
        // The file stays; the next holder takes it over.
    }
}
