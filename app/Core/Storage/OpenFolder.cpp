#include "Core/Storage/OpenFolder.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/ScratchClaim.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileError::Kind;

QByteArray native(const QString &name)
{
    return QFile::encodeName(name);
}

// Flushes the open folder `rawFd` (or logs why it could not be opened) and closes it.
void flushFolder(int rawFd, const QString &path)
{
    const UniqueFd fd(rawFd);
    const bool flushed = fd.isValid() && (::fsync(fd.get()) == 0 || errno == EINVAL);
    if (flushed)
        return;
    const int code = errno;
    qCCritical(Logger::storage).noquote()
        << QStringLiteral("⚠️ FileKit: 已写入，但无法刷新文件夹 %1：%2")
               .arg(Logger::privateValue(path), QString::fromLocal8Bit(std::strerror(code)));
}

// A temporary file beside its target in `folder` (hidden, never ending in ".md"), filled
// and flushed to the disk when made. Until commit() it is removed with the object; the
// claim on its name keeps the start-up removal of leftovers away from it all that time.
class TemporaryFile {
public:
    template <typename Fill>
    TemporaryFile(const OpenFolder &folder, const QString &target, Fill &&fill) : m_folder(folder)
    {
        UniqueFd fd = create(target);
        try {
            fill(fd.get());
            if (::fsync(fd.get()) != 0)
                FileError::throwFromErrno(Kind::writeFailed, target);
            if (fd.close() != 0)
                FileError::throwFromErrno(Kind::writeFailed, target);
        } catch (...) {
            // A constructor that throws runs no destructor.
            ::unlinkat(m_folder.fd(), m_name.constData(), 0);
            throw;
        }
    }
    ~TemporaryFile()
    {
        if (!m_committed && !m_name.isEmpty())
            ::unlinkat(m_folder.fd(), m_name.constData(), 0);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const QByteArray &name() const { return m_name; }
    // The file now lives under its final name: nothing to remove.
    void commit() { m_committed = true; }

private:
    // The kernel applies the user's umask to the new file's mode as for any new file.
    UniqueFd create(const QString &target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = FileKit::newTemporaryName();
            // Claimed before it exists, so no sweep can see it unclaimed.
            auto claim = std::make_unique<ScratchClaim>(name);
            const QByteArray candidate = native(name);
            UniqueFd fd(::openat(m_folder.fd(), candidate.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (fd.isValid()) {
                m_claim = std::move(claim);
                m_name = candidate;
                return fd;
            }
            if (errno != EEXIST)
                FileError::throwFromErrno(Kind::writeFailed, target);
        }
        FileError::throwFromErrno(Kind::writeFailed, target, EEXIST);
    }

    const OpenFolder &m_folder;
    std::unique_ptr<ScratchClaim> m_claim;
    QByteArray m_name;
    bool m_committed = false;
};

// rename(2) between open folders that refuses to replace. Returns 0, or the errno of the
// failure (EEXIST when the target is taken).
int renameNoReplace(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int code = errno;
    if (code != EINVAL && code != ENOSYS && code != ENOTSUP)
        return code;
    // The file system has no no-replace rename: a hard link fails on a taken name
    // just the same, and the old name is dropped afterwards.
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0)
        return errno;
    if (::unlinkat(fromFolder, from.constData(), 0) != 0) {
        const int unlinkCode = errno;
        ::unlinkat(toFolder, to.constData(), 0);
        return unlinkCode;
    }
    return 0;
}

// Empties the folder `name` (relative to the open folder `parentFd`) through folder
// handles, so that no entry's path is resolved again from the root. `path` names the
// folder in errors. `stopped` (when given) is asked before each entry: see discardTree().
void removeFolderContents(int parentFd, const QByteArray &name, const QString &path,
                          const FileKit::StopRequest &stopped)
{
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        FileError::throwFromErrno(Kind::removeFailed, path);
    DIR *handle = ::fdopendir(fd);
    if (!handle) {
        const int code = errno;
        ::close(fd);
        FileError::throwFromErrno(Kind::removeFailed, path, code);
    }
    const auto closeHandle = qScopeGuard([handle] { ::closedir(handle); });
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(handle);
        if (!entry) {
            if (errno != 0)
                FileError::throwFromErrno(Kind::removeFailed, path);
            return;
        }
        const QByteArray child(entry->d_name);
        if (child == "." || child == "..")
            continue;
        if (stopped && stopped())
            throw CancellationError();
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(fd, child.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                FileError::throwFromErrno(Kind::removeFailed, path + QLatin1Char('/') + QFile::decodeName(child));
            isFolder = S_ISDIR(info.st_mode);
        }
        if (isFolder)
            removeFolderContents(fd, child, path + QLatin1Char('/') + QFile::decodeName(child), stopped);
        if (::unlinkat(fd, child.constData(), isFolder ? AT_REMOVEDIR : 0) != 0)
            FileError::throwFromErrno(Kind::removeFailed, path + QLatin1Char('/') + QFile::decodeName(child));
    }
}

} // namespace

OpenFolder OpenFolder::open(const QString &path, FileError::Kind step, const QString &nameInErrors)
{
    UniqueFd fd(::open(native(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        FileError::throwFromErrno(step, nameInErrors);
    return OpenFolder(std::move(fd), path);
}

OpenFolder::OpenFolder(UniqueFd fd, QString path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

QString OpenFolder::pathOf(const QString &name) const
{
    return m_path.endsWith(QLatin1Char('/')) ? m_path + name : m_path + QLatin1Char('/') + name;
}

void OpenFolder::sync() const
{
    flushFolder(::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), m_path);
}

void OpenFolder::sync(const QString &path)
{
    flushFolder(::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), path);
}

// ---- Reading --------------------------------------------------------------------------

QList<FileKit::FolderEntry> OpenFolder::entries(bool includeHidden) const
{
    const int listing = ::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *handle = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!handle) {
        const int code = errno;
        if (listing >= 0)
            ::close(listing);
        FileError::throwFromErrno(Kind::readFailed, m_path, code);
    }
    return FileKit::entriesOf(handle, m_path, includeHidden);
}

UniqueFd OpenFolder::openRegularFile(const QString &name, struct stat *info) const
{
    return FileKit::openRegularFileAt(fd(), name, pathOf(name), info);
}

UniqueFd OpenFolder::openRegularFile(const FileKit::FolderEntry &entry, struct stat *info) const
{
    if (entry.kind != FileKit::EntryKind::file)
        return openRegularFile(entry.name, info);
    // Listed as a regular file: opened straight away, not following a link put there since.
    UniqueFd file(::openat(fd(), native(entry.name).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isValid()) {
        if (errno == ELOOP)
            return openRegularFile(entry.name, info);
        FileError::throwFromErrno(Kind::readFailed, pathOf(entry.name));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        FileError::throwFromErrno(Kind::readFailed, pathOf(entry.name));
    FileKit::requireRegular(status, pathOf(entry.name));
    if (info)
        *info = status;
    return file;
}

QByteArray OpenFolder::readFile(const QString &name, qint64 limit) const
{
    struct stat info {};
    const UniqueFd file = openRegularFile(name, &info);
    return FileKit::readOpenFile(file.get(), info.st_size, pathOf(name), limit);
}

bool OpenFolder::exists(const QString &name) const
{
    struct stat info {};
    return ::fstatat(fd(), native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<OpenFolder> OpenFolder::subfolder(const QString &name) const
{
    UniqueFd folder(::openat(fd(), native(name).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid())
        return std::nullopt;
    return OpenFolder(std::move(folder), pathOf(name));
}

// ---- Changing -------------------------------------------------------------------------

UniqueFd OpenFolder::openRegularFileToWrite(const QString &name, struct stat *info) const
{
    return openToWrite(name, O_RDWR, info);
}

void OpenFolder::append(const QString &name, QByteArrayView data) const
{
    const UniqueFd file = openToWrite(name, O_WRONLY | O_APPEND, nullptr);
    FileKit::writeAll(file.get(), data.constData(), data.size(), pathOf(name));
}

UniqueFd OpenFolder::openToWrite(const QString &name, int access, struct stat *info) const
{
    const QByteArray entry = native(name);
    const QString path = pathOf(name);
    struct stat status {};
    // Asked before opening: opening a device can act on its own (a watchdog, a tape).
    if (::fstatat(fd(), entry.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode))
        throw FileError::notRegularFile(path);
    // Without O_NONBLOCK, opening a named pipe put there meanwhile would wait for a reader
    // that may never come; what was opened is checked again.
    UniqueFd file(::openat(fd(), entry.constData(), access | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.isValid()) {
        if (errno == ELOOP)
            throw FileError::notRegularFile(path);
        FileError::throwFromErrno(Kind::writeFailed, path);
    }
    if (::fstat(file.get(), &status) != 0)
        FileError::throwFromErrno(Kind::writeFailed, path);
    if (!S_ISREG(status.st_mode))
        throw FileError::notRegularFile(path);
    if (info)
        *info = status;
    return file;
}

void OpenFolder::writeAtomically(const QString &name, const QByteArray &data) const
{
    const QString path = pathOf(name);
    TemporaryFile temporary(*this, path, [&](int file) { FileKit::writeAll(file, data.constData(), data.size(), path); });
    if (::renameat(fd(), temporary.name().constData(), fd(), native(name).constData()) != 0)
        FileError::throwFromErrno(Kind::writeFailed, path);
    temporary.commit();
    sync();
}

bool OpenFolder::writeIfFree(const QString &name, const std::function<void(const FileKit::Append &append)> &fill) const
{
    if (exists(name))
        return false;
    const QString path = pathOf(name);
    TemporaryFile temporary(*this, path, [&](int file) {
        fill([&](QByteArrayView piece) { FileKit::writeAll(file, piece.constData(), piece.size(), path); });
    });
    const int code = renameNoReplace(fd(), temporary.name(), fd(), native(name));
    if (code == EEXIST)
        return false;
    if (code != 0)
        FileError::throwFromErrno(Kind::writeFailed, path, code);
    temporary.commit();
    sync();
    return true;
}

void OpenFolder::copyNoReplace(int source, const QString &sourcePath, const QString &name,
                               const FileKit::StopRequest &stopped) const
{
    const QString path = pathOf(name);
    if (exists(name))
        FileError::throwFromErrno(Kind::writeFailed, path, EEXIST);
    TemporaryFile temporary(*this, path,
                            [&](int file) { FileKit::copyContent(source, file, sourcePath, path, stopped); });
    const int code = renameNoReplace(fd(), temporary.name(), fd(), native(name));
    if (code != 0)
        FileError::throwFromErrno(Kind::writeFailed, path, code);
    temporary.commit();
    sync();
}

bool OpenFolder::moveIfFree(const QString &name, const OpenFolder &target, const QString &targetName) const
{
    const int code = renameNoReplace(fd(), native(name), target.fd(), native(targetName));
    if (code == EEXIST)
        return false;
    if (code != 0)
        FileError::throwFromErrno(Kind::moveFailed, pathOf(name), code);
    target.sync();
    if (target.path() != m_path)
        sync();
    return true;
}

bool OpenFolder::removeFile(const QString &name) const
{
    if (::unlinkat(fd(), native(name).constData(), 0) == 0) {
        sync();
        return true;
    }
    if (errno == ENOENT)
        return false;
    FileError::throwFromErrno(Kind::removeFailed, pathOf(name));
}

bool OpenFolder::removeRecursively(const QString &name) const
{
    if (!discardTree(name))
        return false;
    sync();
    return true;
}

bool OpenFolder::discardTree(const QString &name, const FileKit::StopRequest &stopped) const
{
    const QByteArray entry = native(name);
    const QString path = pathOf(name);
    struct stat info;
    if (::fstatat(fd(), entry.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        FileError::throwFromErrno(Kind::removeFailed, path);
    }
    const bool isFolder = S_ISDIR(info.st_mode);
    if (isFolder)
        removeFolderContents(fd(), entry, path, stopped);
    if (::unlinkat(fd(), entry.constData(), isFolder ? AT_REMOVEDIR : 0) != 0)
        FileError::throwFromErrno(Kind::removeFailed, path);
    return true;
}

void OpenFolder::makeFolder(const QString &name) const
{
    if (::mkdirat(fd(), native(name).constData(), 0777) != 0) {
        if (errno == EEXIST)
            return;
        FileError::throwFromErrno(Kind::createFolderFailed, pathOf(name));
    }
    // The new folder's entry must survive a crash as surely as the files put into it.
    sync();
}
