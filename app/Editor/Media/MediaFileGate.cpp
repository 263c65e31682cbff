/*
 * Opens media files for reading and turns the open descriptor into a Qt device. The path is
 * compared with the root to choose between the two ways of opening, then the size limit is checked
 * on the descriptor itself, so the file measured is the file read. The process-wide root sits
 * behind a mutex, and each call for the shared gate builds a gate with its own copy.
 */
#include "Editor/Media/MediaFileGate.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <sys/stat.h>

namespace {

QString cleanAbsolute(const QString &path)
{
    // An empty path stays empty, since that is how a missing root is recognised.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::mutex &sharedRootMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString &sharedRoot()
{
    // Never torn down: the thumbnail queue's thread may still open a picture while the
    // process exits.
    static QString *const root = new QString;
    return *root;
}

qint64 sizeOf(const UniqueFd &fd, const QString &path)
{
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, path);
    return qint64(info.st_size);
}

} // namespace

MediaFileGate::MediaFileGate(const QString &rootPath) : m_root(cleanAbsolute(rootPath)) {}

MediaFileGate MediaFileGate::shared()
{
    const std::lock_guard lock(sharedRootMutex());
    return MediaFileGate(sharedRoot());
}

void MediaFileGate::setSharedRoot(const QString &rootPath)
{
    const std::lock_guard lock(sharedRootMutex());
    // Gates handed out earlier keep the root they were built with.
    sharedRoot() = rootPath;
}

bool MediaFileGate::liesBelowRoot(const QString &path) const
{
    if (m_root.isEmpty())
        return false;
    const QString clean = cleanAbsolute(path);
    // The added slash keeps "/data" from matching "/database/a.png". A root of "/" is handled
    // apart because "//" would match no clean path.
    return m_root == QLatin1String("/") || clean.startsWith(m_root + QLatin1Char('/'));
}

UniqueFd MediaFileGate::openUnbounded(const QString &path) const
{
    if (liesBelowRoot(path))
        return RootFiles::openRegularFile(path);
    return FileKit::openRegularFile(path);
}

UniqueFd MediaFileGate::open(const QString &path) const
{
    UniqueFd fd = openUnbounded(path);
    if (sizeOf(fd, path) > ReadLimits::media)
        throw FileError::tooLarge(path, ReadLimits::media);
    return fd;
}

std::unique_ptr<QFile> MediaFileGate::openDevice(const QString &path) const
{
    return asDevice(open(path), path);
}

std::unique_ptr<QFile> MediaFileGate::asDevice(UniqueFd fd, const QString &path)
{
    auto file = std::make_unique<QFile>();
    if (!file->open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        FileError::throwFromErrno(FileError::Kind::readFailed, path, EIO);
    // Ownership moves only after the open succeeded; on the throw above, `fd` still closes the
    // descriptor.
    fd.release(); // the device closes it from now on
    return file;
}

std::optional<qint64> MediaFileGate::size(const QString &path) const
{
    try {
        return sizeOf(openUnbounded(path), path);
    } catch (const FileError &) {
        return std::nullopt;
    }
}
