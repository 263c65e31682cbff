#include "Core/Storage/Backup/SnapshotCopier.h"

#include "Core/Storage/Backup/BackupError.h"
#include "Core/Storage/Backup/BackupManifest.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/Drafts/DraftStore.h"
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

// A hard link at `target` to the file `status` describes. False, leaving nothing behind, when
// the file system refuses it or the name no longer holds that file (another program replaced
// it since it was looked at): the copy then decides. `refusedForAll` is set when no link
// from this root can succeed.
bool linked(const QString &source, const QString &target, const struct stat &status, bool &refusedForAll)
{
    const QByteArray to = QFile::encodeName(target);
    if (::link(QFile::encodeName(source).constData(), to.constData()) != 0) {
        refusedForAll = refusedForAll || errno == EXDEV;
        return false;
    }
    struct stat made {};
    if (::lstat(to.constData(), &made) == 0 && S_ISREG(made.st_mode) && made.st_ino == status.st_ino
        && made.st_dev == status.st_dev)
        return true;
    ::unlink(to.constData());
    return false;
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
                               const QThread *requester, DraftHold holdDrafts)
    : m_sourceRoot(standardized(sourceRoot)),
      m_draftsPath(standardized(DraftStore(DiskPaths(m_sourceRoot)).draftsDir())),
      m_metaPath(standardized(DiskPaths(m_sourceRoot).metaDir())), m_requester(requester),
      m_holdDrafts(std::move(holdDrafts))
{
    for (const QString &path : excludedPaths)
        m_excludedPaths.insert(standardized(path));
    m_excludedRootNames = {QStringLiteral(".backups"), QStringLiteral(".updates"), BackupManifest::fileName,
                           DataRootLock::fileName};
    if (!includesVersions)
        m_excludedRootNames.insert(QStringLiteral(".versions"));
    if (!m_holdDrafts)
        m_holdDrafts = [](const std::function<void()> &copy) { copy(); };
}

void SnapshotCopier::copy(const QString &destination) const
{
    copyFolder(m_sourceRoot, destination, true, Method::link);
}

// `path` is clean already: the root is standardized and every step below adds one name.
bool SnapshotCopier::isExcluded(const QString &name, const QString &path, bool atRoot) const
{
    return name == QLatin1String(".DS_Store") || m_excludedPaths.contains(path)
        || name.startsWith(QLatin1String(".zavelo-archive-")) || (atRoot && m_excludedRootNames.contains(name));
}

void SnapshotCopier::copyFolder(const QString &source, const QString &destination, bool atRoot, Method method) const
{
    const QStringList names = FileKit::entryNames(source, true);
    if (source == m_draftsPath) {
        // The draft files while no draft is written, so each is one whole save; the
        // recordings, which no lock keeps still, after.
        m_holdDrafts([&] { copyEntries(source, destination, names, atRoot, Method::copy, true); });
        copyEntries(source, destination, names, atRoot, Method::copy, false);
        return;
    }
    copyEntries(source, destination, names, atRoot, method, true);
    copyEntries(source, destination, names, atRoot, method, false);
}

void SnapshotCopier::copyEntries(const QString &source, const QString &destination, const QStringList &names,
                                 bool atRoot, Method method, bool files) const
{
    for (const QString &name : names) {
        CancellationError::throwIfRequested(m_requester);
        const QString sourcePath = source + QLatin1Char('/') + name;
        if (isExcluded(name, sourcePath, atRoot))
            continue;
        const struct stat status = lstatOf(sourcePath);
        if (S_ISLNK(status.st_mode))
            throw BackupError::snapshotFailed(BackupError::symbolicLinkInDataRoot);
        const bool isFolder = S_ISDIR(status.st_mode);
        if (isFolder == files)
            continue;
        const QString target = destination + QLatin1Char('/') + name;
        if (isFolder) {
            if (::mkdir(QFile::encodeName(target).constData(), S_IRWXU) != 0)
                FileError::throwFromErrno(Kind::createFolderFailed, target);
            const bool writtenInPlace = sourcePath == m_draftsPath || sourcePath == m_metaPath;
            copyFolder(sourcePath, target, false, writtenInPlace ? Method::copy : method);
            keepFolderAttributes(target, status);
        } else {
            placeFile(sourcePath, target, status, method);
        }
    }
}

void SnapshotCopier::placeFile(const QString &source, const QString &target, const struct stat &status,
                               Method method) const
{
    if (method == Method::link && !m_linksRefused && linked(source, target, status, m_linksRefused))
        return;
    copyFile(source, target);
}
