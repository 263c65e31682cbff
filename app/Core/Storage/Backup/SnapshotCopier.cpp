#include "Core/Storage/Backup/SnapshotCopier.h"

#include "Core/Storage/Backup/BackupError.h"
#include "Core/Storage/Backup/BackupManifest.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileError::Kind;

QString standardized(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

struct stat lstatOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        FileError::throwFromErrno(Kind::readFailed, path);
    return status;
}

// A copy-on-write clone where the file system offers one, else a plain copy.
void copyContent(int from, int to, const QString &sourcePath, const QString &targetPath)
{
    if (::ioctl(to, FICLONE, from) == 0)
        return;
    FileKit::copyContent(from, to, sourcePath, targetPath);
}

void copyFile(const QString &source, const QString &target)
{
    // O_NONBLOCK keeps a named pipe from stalling the copy; it is refused just below.
    UniqueFd from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!from.isValid())
        FileError::throwFromErrno(Kind::readFailed, source);
    struct stat status {};
    if (::fstat(from.get(), &status) != 0)
        FileError::throwFromErrno(Kind::readFailed, source);
    if (!S_ISREG(status.st_mode))
        FileError::throwFromErrno(Kind::readFailed, source, EINVAL);
    ::fcntl(from.get(), F_SETFL, ::fcntl(from.get(), F_GETFL) & ~O_NONBLOCK);

    UniqueFd to(::open(QFile::encodeName(target).constData(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!to.isValid())
        FileError::throwFromErrno(Kind::writeFailed, target);
    copyContent(from.get(), to.get(), source, target);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (::fchmod(to.get(), status.st_mode & 07777) != 0 || ::futimens(to.get(), times) != 0)
        FileError::throwFromErrno(Kind::writeFailed, target);
}

void keepFolderAttributes(const QString &target, const struct stat &status)
{
    const QByteArray path = QFile::encodeName(target);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    // The owner keeps full access, so the snapshot can always be compressed and removed.
    if (::chmod(path.constData(), (status.st_mode & 07777) | S_IRWXU) != 0
        || ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        FileError::throwFromErrno(Kind::writeFailed, target);
}

} // namespace

SnapshotCopier::SnapshotCopier(const QString &sourceRoot, const QStringList &excludedPaths, bool includesVersions,
                               const QThread *requester)
    : m_sourceRoot(standardized(sourceRoot)), m_requester(requester)
{
    for (const QString &path : excludedPaths)
        m_excludedPaths.insert(standardized(path));
    m_excludedRootNames = {QStringLiteral(".backups"), QStringLiteral(".updates"), BackupManifest::fileName,
                           DataRootLock::fileName};
    if (!includesVersions)
        m_excludedRootNames.insert(QStringLiteral(".versions"));
}

void SnapshotCopier::copy(const QString &destination) const
{
    copyFolder(m_sourceRoot, destination, true);
}

// `path` is clean already: the root is standardized and every step below adds one name.
bool SnapshotCopier::isExcluded(const QString &name, const QString &path, bool atRoot) const
{
    return name == QLatin1String(".DS_Store") || m_excludedPaths.contains(path)
        || name.startsWith(QLatin1String(".zavelo-archive-")) || FileKit::isTemporaryName(name)
        || (atRoot && m_excludedRootNames.contains(name));
}

void SnapshotCopier::copyFolder(const QString &source, const QString &destination, bool atRoot) const
{
    for (const QString &name : FileKit::entryNames(source, true)) {
        CancellationError::throwIfRequested(m_requester);
        const QString sourcePath = source + QLatin1Char('/') + name;
        if (isExcluded(name, sourcePath, atRoot))
            continue;
        const struct stat status = lstatOf(sourcePath);
        if (S_ISLNK(status.st_mode))
            throw BackupError::snapshotFailed(BackupError::symbolicLinkInDataRoot);
        const QString target = destination + QLatin1Char('/') + name;
        if (S_ISDIR(status.st_mode)) {
            if (::mkdir(QFile::encodeName(target).constData(), S_IRWXU) != 0)
                FileError::throwFromErrno(Kind::createFolderFailed, target);
            copyFolder(sourcePath, target, false);
            keepFolderAttributes(target, status);
        } else {
            copyFile(sourcePath, target);
        }
    }
}
