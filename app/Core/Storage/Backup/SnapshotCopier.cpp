#include "Core/Storage/Backup/SnapshotCopier.h"

#include "Core/Concurrency/WorkerPool.h"
#include "Core/Storage/Backup/BackupManifest.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileError::Kind;
using Reason = BackupLeftOut::Reason;

QString standardized(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// What a file to be copied turned out to be.
enum class Source { copied, gone, leftOutAsSpecial, leftOutAsLink, leftOutAsUnreadable };

// A copy-on-write clone where the file system offers one, else a plain copy, which ends
// between two pieces once `stopped` answers true (a large file takes seconds to copy).
void copyContent(int from, int to, const QString &sourcePath, const QString &targetPath,
                 const CancellationError::StopRequest &stopped)
{
    if (::ioctl(to, FICLONE, from) == 0)
        return;
    FileKit::copyContent(from, to, sourcePath, targetPath, stopped);
}

Source copyFile(const QString &source, const QString &target, const CancellationError::StopRequest &stopped)
{
    // O_NONBLOCK keeps a named pipe that took the file's place from stalling the copy.
    UniqueFd from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!from.isValid()) {
        switch (errno) {
        case ENOENT: return Source::gone;
        case ELOOP: return Source::leftOutAsLink;
        case ENXIO: return Source::leftOutAsSpecial; // a socket
        case EACCES:
        case EPERM: return Source::leftOutAsUnreadable;
        default: FileError::throwFromErrno(Kind::readFailed, source);
        }
    }
    struct stat status {};
    if (::fstat(from.get(), &status) != 0)
        FileError::throwFromErrno(Kind::readFailed, source);
    if (!S_ISREG(status.st_mode))
        return Source::leftOutAsSpecial;
    ::fcntl(from.get(), F_SETFL, ::fcntl(from.get(), F_GETFL) & ~O_NONBLOCK);

    UniqueFd to(::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       S_IRUSR | S_IWUSR));
    if (!to.isValid())
        FileError::throwFromErrno(Kind::writeFailed, target);
    copyContent(from.get(), to.get(), source, target, stopped);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (::fchmod(to.get(), status.st_mode & 07777) != 0 || ::futimens(to.get(), times) != 0)
        FileError::throwFromErrno(Kind::writeFailed, target);
    return Source::copied;
}

// Whether this process may read the file `status` describes. A hard link to a file that
// zip cannot read would fail the whole archive later.
bool isReadable(const QString &path, const struct stat &status)
{
    if ((status.st_mode & S_IROTH) != 0) // the usual case, without asking the system
        return true;
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) == 0;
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
                               CancellationError::StopRequest stopRequested, DraftHold holdDrafts)
    : m_sourceRoot(standardized(sourceRoot)),
      m_draftsPath(standardized(DraftStore(DiskPaths(m_sourceRoot)).draftsDir())),
      m_metaPath(standardized(DiskPaths(m_sourceRoot).metaDir())), m_stopRequested(std::move(stopRequested)),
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

QList<BackupLeftOut> SnapshotCopier::copy(const QString &destination) const
{
    {
        const std::lock_guard lock(m_leftOutLock);
        m_leftOut.clear();
    }
    copyFolder(m_sourceRoot, destination, true, Method::link);
    const std::lock_guard lock(m_leftOutLock);
    QList<BackupLeftOut> leftOut = m_leftOut;
    std::sort(leftOut.begin(), leftOut.end(),
              [](const BackupLeftOut &a, const BackupLeftOut &b) { return a.path < b.path; });
    return leftOut;
}

// `path` is clean already: the root is standardized and every step below adds one name.
bool SnapshotCopier::isExcluded(const QString &name, const QString &path, bool atRoot) const
{
    return name == QLatin1String(".DS_Store") || m_excludedPaths.contains(path)
        || name.startsWith(QLatin1String(".zavelo-archive-")) || FileKit::isTemporaryName(name)
        || (atRoot && m_excludedRootNames.contains(name));
}

void SnapshotCopier::checkStop() const
{
    if (m_stopRequested && m_stopRequested())
        throw CancellationError();
}

void SnapshotCopier::leaveOut(const QString &path, BackupLeftOut::Reason reason, bool isFolder) const
{
    QString relative = path.mid(m_sourceRoot.size() + 1);
    if (isFolder)
        relative += QLatin1Char('/');
    const std::lock_guard lock(m_leftOutLock);
    m_leftOut.append({relative, reason});
}

struct SnapshotCopier::Entry {
    QString name;
    QString path;
    struct stat status;
};

std::optional<QList<SnapshotCopier::Entry>> SnapshotCopier::entriesOf(const QString &source, bool atRoot) const
{
    QStringList names;
    try {
        names = FileKit::entryNames(source, true);
    } catch (const FileError &) {
        if (atRoot)
            throw;
        leaveOut(source, Reason::unreadable, true);
        return std::nullopt;
    }
    QList<Entry> entries;
    for (const QString &name : std::as_const(names)) {
        checkStop();
        QString path = source + QLatin1Char('/') + name;
        if (isExcluded(name, path, atRoot))
            continue;
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
            if (errno != ENOENT) // gone since the listing: nothing to archive
                leaveOut(path, Reason::unreadable);
            continue;
        }
        if (S_ISLNK(status.st_mode)) {
            // Nothing of a link is followed: an archive holding one could not be restored.
            leaveOut(path, Reason::symbolicLink);
        } else if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
            leaveOut(path, Reason::specialFile);
        } else if (S_ISREG(status.st_mode) && !isReadable(path, status)) {
            leaveOut(path, Reason::unreadable);
        } else {
            entries.append({name, std::move(path), status});
        }
    }
    return entries;
}

bool SnapshotCopier::copyFolder(const QString &source, const QString &destination, bool atRoot, Method method) const
{
    const std::optional<QList<Entry>> entries = entriesOf(source, atRoot);
    if (!entries) {
        ::rmdir(QFile::encodeName(destination).constData());
        return false;
    }
    QList<Entry> files;
    QList<Entry> folders;
    for (const Entry &entry : *entries)
        (S_ISDIR(entry.status.st_mode) ? folders : files).append(entry);

    const bool inDrafts = source == m_draftsPath;
    for (const Entry &file : files) {
        checkStop();
        const QString target = destination + QLatin1Char('/') + file.name;
        // Each draft one whole save. A save waits for no more than one draft's copy: never
        // for the other files of the folder, whatever their size.
        if (inDrafts && DraftStore::isDraftFileName(file.name))
            m_holdDrafts([&] { placeFile(file.path, target, file.status, Method::copy); });
        else
            placeFile(file.path, target, file.status, inDrafts ? Method::copy : method);
    }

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
        if (copyFolder(folder.path, targets.at(index), false, writtenInPlace ? Method::copy : Method::link))
            keepFolderAttributes(targets.at(index), folder.status);
    };
    if (!atRoot) {
        for (qsizetype index = 0; index < folders.size(); ++index)
            fill(index);
        return true;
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
    return true;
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
    switch (copyFile(source, target, m_stopRequested)) {
    case Source::copied:
    case Source::gone: return;
    case Source::leftOutAsSpecial: leaveOut(source, Reason::specialFile); return;
    case Source::leftOutAsLink: leaveOut(source, Reason::symbolicLink); return;
    case Source::leftOutAsUnreadable: leaveOut(source, Reason::unreadable); return;
    }
}
