#include "Core/Storage/Backup/SnapshotCopier.h"

#include "Core/Concurrency/WorkerPool.h"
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

    UniqueFd to(::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       S_IRUSR | S_IWUSR));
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
        || name.startsWith(QLatin1String(".zavelo-archive-")) || FileKit::isTemporaryName(name)
        || (atRoot && m_excludedRootNames.contains(name));
}

struct SnapshotCopier::Entry {
    QString name;
    QString path;
    struct stat status;
};

QList<SnapshotCopier::Entry> SnapshotCopier::entriesOf(const QString &source, bool atRoot) const
{
    QList<Entry> entries;
    for (const QString &name : FileKit::entryNames(source, true)) {
        CancellationError::throwIfRequested(m_requester);
        QString path = source + QLatin1Char('/') + name;
        if (isExcluded(name, path, atRoot))
            continue;
        const struct stat status = lstatOf(path);
        if (S_ISLNK(status.st_mode))
            throw BackupError::snapshotFailed(BackupError::symbolicLinkInDataRoot);
        entries.append({name, std::move(path), status});
    }
    return entries;
}

void SnapshotCopier::copyFolder(const QString &source, const QString &destination, bool atRoot, Method method) const
{
    QList<Entry> files;
    QList<Entry> folders;
    for (Entry &entry : entriesOf(source, atRoot))
        (S_ISDIR(entry.status.st_mode) ? folders : files).append(std::move(entry));

    const auto placeFiles = [&](Method filesMethod) {
        for (const Entry &file : files) {
            CancellationError::throwIfRequested(m_requester);
            placeFile(file.path, destination + QLatin1Char('/') + file.name, file.status, filesMethod);
        }
    };
    if (source == m_draftsPath)
        m_holdDrafts([&] { placeFiles(Method::copy); }); // each draft one whole save
    else
        placeFiles(method);

    // The day folders under the root are filled side by side: the time the write queue is
    // held is mostly one system call per file.
    QList<QString> targets;
    for (const Entry &folder : folders) {
        const QString target = destination + QLatin1Char('/') + folder.name;
        if (::mkdir(QFile::encodeName(target).constData(), S_IRWXU) != 0)
            FileError::throwFromErrno(Kind::createFolderFailed, target);
        targets.append(target);
    }
    const auto fill = [&](qsizetype index) {
        const Entry &folder = folders.at(index);
        const bool writtenInPlace = method == Method::copy || folder.path == m_draftsPath || folder.path == m_metaPath;
        copyFolder(folder.path, targets.at(index), false, writtenInPlace ? Method::copy : Method::link);
        keepFolderAttributes(targets.at(index), folder.status);
    };
    if (!atRoot) {
        for (qsizetype index = 0; index < folders.size(); ++index)
            fill(index);
        return;
    }
    QList<std::exception_ptr> failures(folders.size());
    WorkerPool::bulk().forEach(folders.size(), [&](qsizetype index) {
        try {
            fill(index);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    });
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

void SnapshotCopier::placeFile(const QString &source, const QString &target, const struct stat &status,
                               Method method) const
{
    if (method == Method::link && !m_linksRefused.load(std::memory_order_relaxed)) {
        bool refusedForAll = false;
        const bool made = linked(source, target, status, refusedForAll);
        if (refusedForAll)
            m_linksRefused = true;
        if (made)
            return;
    }
    copyFile(source, target);
}
