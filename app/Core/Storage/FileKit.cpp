#include "Core/Storage/FileKit.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/ScratchClaim.h"
#include "Core/Storage/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace FileKit {

namespace {

using Kind = FileError::Kind;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

const QString temporaryPrefix = QStringLiteral(".zavelo-");
const QString temporarySuffix = QStringLiteral(".tmp");

// Flushes the folder's entries to the disk. Called once a step has reached its final name
// (a rename, a new folder, a removal): the step has happened and stays a success even when
// the flush fails, which happens in a folder that may be written but not read (opening it
// needs read permission). Such a failure is logged, never thrown: reporting a write that
// landed as failed makes the caller write it again.
void syncFolder(const QString &dir)
{
    UniqueFd fd(::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const bool flushed = fd.isValid() && (::fsync(fd.get()) == 0 || errno == EINVAL);
    if (flushed)
        return;
    const int code = errno;
    qCCritical(Logger::storage).noquote()
        << QStringLiteral("⚠️ FileKit: 已写入，但无法刷新文件夹 %1：%2")
               .arg(Logger::privateValue(dir), QString::fromLocal8Bit(std::strerror(code)));
}

// Reads up to `capacity` bytes (fewer only at the end of the file); 0 at the end.
qsizetype readSome(int fd, char *buffer, qsizetype capacity, const QString &path)
{
    qsizetype filled = 0;
    while (filled < capacity) {
        const ssize_t count = ::read(fd, buffer + filled, size_t(capacity - filled));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            FileError::throwFromErrno(Kind::readFailed, path);
        }
        if (count == 0)
            break;
        filled += count;
    }
    return filled;
}

// Reads the open file `fd` to its end, handing each chunk to `take(data, size)`.
template <typename Take>
void readAll(int fd, const QString &path, Take &&take)
{
    char buffer[64 * 1024];
    for (qsizetype count; (count = readSome(fd, buffer, sizeof buffer, path)) > 0;)
        take(buffer, qint64(count));
}

// Throws unless `info` describes a regular file.
void requireRegular(const struct stat &info, const QString &path)
{
    if (S_ISDIR(info.st_mode))
        FileError::throwFromErrno(Kind::readFailed, path, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw FileError::notRegularFile(path);
}

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::file;
    if (S_ISDIR(mode))
        return EntryKind::folder;
    if (S_ISLNK(mode))
        return EntryKind::link;
    return EntryKind::special;
}

// The kind readdir gives, asked of the file system when it gives none. An entry gone
// meanwhile counts as a file: whoever uses the name finds it missing.
EntryKind entryKind(int folderFd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_REG: return EntryKind::file;
    case DT_DIR: return EntryKind::folder;
    case DT_LNK: return EntryKind::link;
    case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::file;
        return kindOfMode(info.st_mode);
    }
    default: return EntryKind::special;
    }
}

// A temporary file beside its target (hidden, never ending in ".md"), filled and flushed to
// the disk when made. Until commit() it is removed with the object; the claim on its name
// keeps the start-up removal of leftovers away from it all that time.
class TemporaryFile {
public:
    template <typename Fill>
    TemporaryFile(const QString &target, Fill &&fill)
    {
        int rawFd = -1;
        create(target, &rawFd);
        UniqueFd fd(rawFd);
        try {
            fill(fd.get());
            if (::fsync(fd.get()) != 0)
                FileError::throwFromErrno(Kind::writeFailed, target);
            if (fd.close() != 0)
                FileError::throwFromErrno(Kind::writeFailed, target);
        } catch (...) {
            // A constructor that throws runs no destructor.
            ::unlink(native(m_path).constData());
            throw;
        }
    }
    ~TemporaryFile()
    {
        if (!m_committed && !m_path.isEmpty())
            ::unlink(native(m_path).constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const QString &path() const { return m_path; }
    // The file now lives under its final name: nothing to remove.
    void commit() { m_committed = true; }

private:
    // The kernel applies the user's umask to the new file's mode as for any new file.
    void create(const QString &target, int *fdOut)
    {
        const QString dir = parentOf(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = temporaryPrefix
                + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                + temporarySuffix;
            // Claimed before it exists, so no sweep can see it unclaimed.
            auto claim = std::make_unique<ScratchClaim>(name);
            const QString candidate = dir + QLatin1Char('/') + name;
            const int fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_claim = std::move(claim);
                m_path = candidate;
                *fdOut = fd;
                return;
            }
            if (errno != EEXIST)
                FileError::throwFromErrno(Kind::writeFailed, target);
        }
        FileError::throwFromErrno(Kind::writeFailed, target, EEXIST);
    }

    std::unique_ptr<ScratchClaim> m_claim;
    QString m_path;
    bool m_committed = false;
};

// rename(2) that refuses to replace. Returns 0, or the errno of the failure
// (EEXIST when the target is taken).
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int code = errno;
    if (code != EINVAL && code != ENOSYS && code != ENOTSUP)
        return code;
    // The file system has no no-replace rename: a hard link fails on a taken name
    // just the same, and the old name is dropped afterwards.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    if (::unlink(from.constData()) != 0) {
        const int unlinkCode = errno;
        ::unlink(to.constData());
        return unlinkCode;
    }
    return 0;
}

// Empties the folder `name` (relative to the open folder `parentFd`) through folder
// handles, so that no entry's path is resolved again from the root. `path` names the
// folder in errors.
void removeFolderContents(int parentFd, const QByteArray &name, const QString &path)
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
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(fd, child.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                FileError::throwFromErrno(Kind::removeFailed, path + QLatin1Char('/') + QFile::decodeName(child));
            isFolder = S_ISDIR(info.st_mode);
        }
        if (isFolder)
            removeFolderContents(fd, child, path + QLatin1Char('/') + QFile::decodeName(child));
        if (::unlinkat(fd, child.constData(), isFolder ? AT_REMOVEDIR : 0) != 0)
            FileError::throwFromErrno(Kind::removeFailed, path + QLatin1Char('/') + QFile::decodeName(child));
    }
}

} // namespace

void writeAll(int fd, const char *data, qint64 size, const QString &path)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            FileError::throwFromErrno(Kind::writeFailed, path);
        }
        data += written;
        size -= written;
    }
}

bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(native(path).constData(), &info) == 0;
}

bool isDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

void makePath(const QString &dir)
{
    if (isDirectory(dir))
        return;
    const QString parent = parentOf(dir);
    if (parent != dir && !isDirectory(parent))
        makePath(parent);
    if (::mkdir(native(dir).constData(), 0777) != 0) {
        if (errno == EEXIST && isDirectory(dir))
            return;
        FileError::throwFromErrno(Kind::createFolderFailed, dir);
    }
    // The new folder's entry must survive a crash as surely as the files put into it.
    syncFolder(parent);
}

UniqueFd openRegularFile(const QString &path)
{
    const QByteArray name = native(path);
    struct stat info {};
    // Asked before opening: opening a device can act on its own (a watchdog, a tape).
    if (::stat(name.constData(), &info) != 0)
        FileError::throwFromErrno(Kind::readFailed, path);
    requireRegular(info, path);
    // Without O_NONBLOCK, opening a named pipe put there meanwhile would wait for a writer
    // that may never come; what was opened is checked again.
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        FileError::throwFromErrno(Kind::readFailed, path);
    if (::fstat(fd.get(), &info) != 0)
        FileError::throwFromErrno(Kind::readFailed, path);
    requireRegular(info, path);
    return fd;
}

QByteArray readOpenFile(int fd, const QString &path, qint64 limit)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        FileError::throwFromErrno(Kind::readFailed, path);
    if (info.st_size > limit)
        throw FileError::tooLarge(path, limit);
    QByteArray content;
    content.reserve(qsizetype(info.st_size));
    // A file that grows while it is read is still cut off at the limit.
    readAll(fd, path, [&](const char *data, qint64 size) {
        if (content.size() + size > limit)
            throw FileError::tooLarge(path, limit);
        content.append(data, size);
    });
    return content;
}

QByteArray readFile(const QString &path, qint64 limit)
{
    const UniqueFd fd = openRegularFile(path);
    return readOpenFile(fd.get(), path, limit);
}

QByteArray readLeadingBytes(const QString &path, qint64 count)
{
    const UniqueFd fd = openRegularFile(path);
    QByteArray head(qsizetype(count), Qt::Uninitialized);
    head.truncate(readSome(fd.get(), head.data(), head.size(), path));
    return head;
}

QString decodeUtf8(const QByteArray &bytes, const QString &path)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        FileError::throwFromErrno(Kind::readFailed, path, EILSEQ);
    return text;
}

QString readUtf8(const QString &path, qint64 limit)
{
    return decodeUtf8(readFile(path, limit), path);
}

bool writeIfFree(const QString &path, const QByteArray &data)
{
    return writeIfFree(path, [&](const Append &append) { append(QByteArrayView(data)); });
}

bool writeIfFree(const QString &path, const std::function<void(const Append &append)> &fill)
{
    if (exists(path))
        return false;
    TemporaryFile temporary(path, [&](int fd) {
        fill([&](QByteArrayView piece) { writeAll(fd, piece.constData(), piece.size(), path); });
    });
    const int code = renameNoReplace(native(temporary.path()), native(path));
    if (code == EEXIST)
        return false;
    if (code != 0)
        FileError::throwFromErrno(Kind::writeFailed, path, code);
    temporary.commit();
    syncFolder(parentOf(path));
    return true;
}

void writeAtomically(const QString &path, const QByteArray &data)
{
    TemporaryFile temporary(path, [&](int fd) { writeAll(fd, data.constData(), data.size(), path); });
    if (::rename(native(temporary.path()).constData(), native(path).constData()) != 0)
        FileError::throwFromErrno(Kind::writeFailed, path);
    temporary.commit();
    syncFolder(parentOf(path));
}

bool moveIfFree(const QString &from, const QString &to)
{
    const int code = renameNoReplace(native(from), native(to));
    if (code == EEXIST)
        return false;
    if (code != 0)
        FileError::throwFromErrno(Kind::moveFailed, from, code);
    syncFolder(parentOf(to));
    if (parentOf(from) != parentOf(to))
        syncFolder(parentOf(from));
    return true;
}

void moveNoReplace(const QString &from, const QString &to)
{
    if (!moveIfFree(from, to))
        FileError::throwFromErrno(Kind::moveFailed, to, EEXIST);
}

void copyNoReplace(const QString &from, const QString &to)
{
    const UniqueFd source = openRegularFile(from);
    if (exists(to))
        FileError::throwFromErrno(Kind::writeFailed, to, EEXIST);
    TemporaryFile temporary(to, [&](int fd) { copyContent(source.get(), fd, from, to); });
    const int code = renameNoReplace(native(temporary.path()), native(to));
    if (code != 0)
        FileError::throwFromErrno(Kind::writeFailed, to, code);
    temporary.commit();
    syncFolder(parentOf(to));
}

void copyContent(int from, int to, const QString &fromPath, const QString &toPath)
{
    readAll(from, fromPath, [&](const char *data, qint64 size) { writeAll(to, data, size, toPath); });
}

bool removeFile(const QString &path)
{
    if (::unlink(native(path).constData()) == 0) {
        syncFolder(parentOf(path));
        return true;
    }
    if (errno == ENOENT)
        return false;
    FileError::throwFromErrno(Kind::removeFailed, path);
}

bool removeRecursively(const QString &path)
{
    if (!discardTree(path))
        return false;
    syncFolder(parentOf(path));
    return true;
}

bool discardTree(const QString &path)
{
    const QByteArray nativePath = native(path);
    struct stat info;
    if (::lstat(nativePath.constData(), &info) != 0) {
        if (errno == ENOENT)
            return false;
        FileError::throwFromErrno(Kind::removeFailed, path);
    }
    if (S_ISDIR(info.st_mode))
        removeFolderContents(AT_FDCWD, nativePath, path);
    if ((S_ISDIR(info.st_mode) ? ::rmdir(nativePath.constData()) : ::unlink(nativePath.constData())) != 0)
        FileError::throwFromErrno(Kind::removeFailed, path);
    return true;
}

bool isTemporaryName(const QString &fileName)
{
    return fileName.startsWith(temporaryPrefix) && fileName.endsWith(temporarySuffix)
        && fileName.size() > temporaryPrefix.size() + temporarySuffix.size();
}

bool sameContent(const QString &a, const QString &b)
{
    const UniqueFd fileA = openRegularFile(a);
    const UniqueFd fileB = openRegularFile(b);
    struct stat infoA {};
    struct stat infoB {};
    if (::fstat(fileA.get(), &infoA) != 0)
        FileError::throwFromErrno(Kind::readFailed, a);
    if (::fstat(fileB.get(), &infoB) != 0)
        FileError::throwFromErrno(Kind::readFailed, b);
    if (infoA.st_size != infoB.st_size)
        return false;
    constexpr qsizetype chunk = 256 * 1024;
    QByteArray bufferA(chunk, Qt::Uninitialized);
    QByteArray bufferB(chunk, Qt::Uninitialized);
    for (;;) {
        const qsizetype countA = readSome(fileA.get(), bufferA.data(), chunk, a);
        const qsizetype countB = readSome(fileB.get(), bufferB.data(), chunk, b);
        if (countA != countB || std::memcmp(bufferA.constData(), bufferB.constData(), size_t(countA)) != 0)
            return false;
        if (countA == 0)
            return true;
    }
}

QList<FolderEntry> folderEntries(const QString &dir, bool includeHidden)
{
    DIR *handle = ::opendir(native(dir).constData());
    if (!handle)
        FileError::throwFromErrno(Kind::readFailed, dir);
    const auto closeHandle = qScopeGuard([handle] { ::closedir(handle); });
    QList<FolderEntry> entries;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(handle);
        if (!entry) {
            if (errno != 0)
                FileError::throwFromErrno(Kind::readFailed, dir);
            return entries;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!includeHidden && name.startsWith(QLatin1Char('.')))
            continue;
        entries.append(FolderEntry{name, entryKind(::dirfd(handle), entry)});
    }
}

QStringList entryNames(const QString &dir, bool includeHidden)
{
    QStringList names;
    for (const FolderEntry &entry : folderEntries(dir, includeHidden))
        names.append(entry.name);
    return names;
}

} // namespace FileKit
