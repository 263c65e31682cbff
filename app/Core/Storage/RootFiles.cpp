/*
 * Carries out reads and changes of the files of one data root, and holds changes to stricter rules
 * than reads. A change names a path; openForChange() checks its text against the root, opens the
 * root's resolved place and enters one component after another, so that the step acts on an open
 * folder whose links have been judged. Reads go to FileKit or an open folder directly, follow
 * links, and log entries that are neither file nor folder. Resolved roots, guards and logged paths
 * are shared by the whole process, each behind its own mutex.
 */
#include "Core/Storage/RootFiles.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/Logger.h"
#include "Core/Storage/RootDayLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileError::Kind;

// `path` is `folder` itself or lies inside it; both clean, `folder` not "/".
bool isAtOrBelow(const QString &path, const QString &folder)
{
    // The character after the prefix must be a slash: with "/data/memo" as the folder,
    // "/data/memory" starts with it too, but has "r" at index 10 and lies outside. at() stays in
    // range because an equal path is answered first and a longer one has that index.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

QString cleanAbsolute(const QString &path)
{
    // Works on the text alone: ".." and doubled slashes go, links stay unresolved. Root and paths
    // must both pass through here, or their comparison as strings means nothing.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString parentOf(const QString &cleanPath)
{
    const qsizetype slash = cleanPath.lastIndexOf(QLatin1Char('/'));
    // "/a/b" has its last slash at 2 and gives "/a"; "/a" has it at 0 and gives "/", not an empty
    // string.
    return slash <= 0 ? QStringLiteral("/") : cleanPath.left(slash);
}

// The last component of `path`, the entry a step changes.
QString nameOf(const QString &path)
{
    const QString clean = cleanAbsolute(path);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

// Whether the open folder `folder` is the folder `root` describes or lies below it: its
// parents are climbed until the root or the top of the file system is met.
bool liesWithin(int folder, const struct stat &root)
{
    struct stat here {};
    if (::fstat(folder, &here) != 0)
        return false;
    UniqueFd climbed(-1);
    int current = folder;
    for (;;) {
        // Device and inode together identify a folder whatever path or link led to it, so no path
        // text is compared here. A folder two levels below the root matches on the third round;
        // one outside climbs to "/" and ends there.
        if (here.st_dev == root.st_dev && here.st_ino == root.st_ino)
            return true;
        UniqueFd parent(::openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!parent.isValid() || ::fstat(parent.get(), &above) != 0)
            return false;
        if (above.st_dev == here.st_dev && above.st_ino == here.st_ino)
            return false; // the top, its own parent
        // The child's descriptor is needed until its parent is open, so it is replaced only now;
        // `current` is taken from `climbed` because `parent` has given its descriptor away. The
        // caller's `folder` is never owned here.
        climbed = std::move(parent);
        current = climbed.get();
        here = above;
    }
}

// The path with every link resolved; nothing when it does not resolve (errno tells why).
std::optional<QString> realPath(const QString &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return std::nullopt;
    return QFile::decodeName(resolved);
}

// The root's resolved place, made once per root and process: what lies inside the root is
// what lies below it. Nothing while the root does not exist (then nothing lies inside).
// Never torn down, as the guards and the logged paths below: a queue's thread may still
// write while the process exits.
std::optional<QString> resolvedRoot(const QString &root)
{
    struct ResolvedRoots {
        std::mutex mutex;
        QHash<QString, QString> places;
    };
    static ResolvedRoots *const resolved = new ResolvedRoots;
    {
        // The lock is not held while the path is resolved, which may wait on the disk. Two threads
        // may then resolve the same root at once, and the later insert simply replaces the
        // earlier.
        const std::lock_guard lock(resolved->mutex);
        const auto known = resolved->places.constFind(root);
        if (known != resolved->places.constEnd())
            return *known;
    }
    const std::optional<QString> place = realPath(root);
    // Only a success is kept: a root that does not exist yet is looked up again next time, so it
    // is found once it has been made.
    if (place) {
        const std::lock_guard lock(resolved->mutex);
        resolved->places.insert(root, *place);
    }
    return place;
}

// The guards of the roots that are never taken as found (RootFiles::guardRoot()).
struct RootGuards {
    std::mutex mutex;
    QHash<QString, std::function<void(const QString &)>> byRoot;
};

RootGuards &rootGuards()
{
    static RootGuards *const guards = new RootGuards;
    return *guards;
}

std::function<void(const QString &)> guardOf(const QString &root)
{
    RootGuards &guards = rootGuards();
    const std::lock_guard lock(guards.mutex);
    // Returns a copy, so the guard runs after the mutex is released and may take its time or
    // register guards itself. A root without a guard gives an empty function, which tests as
    // false.
    return guards.byRoot.value(root);
}

// Logs `text` about `path` the first time only: listings and loads repeat, the line need not.
void logOnce(const QString &path, const QString &text)
{
    struct LoggedPaths {
        std::mutex mutex;
        QSet<QString> paths;
    };
    static LoggedPaths *const logged = new LoggedPaths;
    {
        // The path alone is the key: a later message about the same path is dropped even when its
        // text differs. The path is entered before the line is written, so two threads cannot both
        // log it.
        const std::lock_guard lock(logged->mutex);
        if (logged->paths.contains(path))
            return;
        logged->paths.insert(path);
    }
    qCCritical(Logger::storage).noquote() << text;
}

void logSkippedEntry(const QString &path)
{
    logOnce(path, QStringLiteral("⚠️ RootFiles: 跳过不是普通文件或文件夹的 %1（管道、设备或套接字）")
                      .arg(Logger::privateValue(path)));
}

} // namespace

RootFiles::RootFiles(const QString &rootPath)
    : m_root(cleanAbsolute(rootPath))
{
}

void RootFiles::guardRoot(const QString &rootPath, std::function<void(const QString &rootPath)> prepare)
{
    RootGuards &guards = rootGuards();
    const std::lock_guard lock(guards.mutex);
    // The key is cleaned exactly as the constructor cleans m_root, otherwise guardOf() would miss
    // it. A second guard for the same root replaces the first.
    guards.byRoot.insert(cleanAbsolute(rootPath), std::move(prepare));
}

// ---- Checks ---------------------------------------------------------------------------

bool RootFiles::isBelowRoot(const QString &cleanPath) const
{
    // "/" needs its own case: isAtOrBelow() would look for a second slash at index 1 and turn down
    // "/a".
    if (m_root == QLatin1String("/"))
        return cleanPath.startsWith(QLatin1Char('/'));
    return isAtOrBelow(cleanPath, m_root);
}

// Always throws; callers rely on it not returning. The error names the path the caller asked for,
// and the log line appears once per path.
void RootFiles::refuse(Kind step, const QString &path) const
{
    const FileError error = FileError::outsideRoot(step, path);
    logOnce(path, QStringLiteral("⚠️ RootFiles: %1：%2").arg(error.message(), Logger::privateValue(path)));
    throw error;
}

void RootFiles::refuseDay(const QString &dayFolder) const
{
    const FileError error = FileError::dayLinkedWithinRoot(dayFolder);
    logOnce(dayFolder, QStringLiteral("⚠️ RootFiles: %1").arg(error.message()));
    throw error;
}

// Opens the folder `dir` for a change. With Missing::stop a missing folder on the way gives
// nothing; with Missing::make it is created. The text check comes first, so a path outside the
// root is refused before the disk is touched, and the walk then judges what the text cannot show,
// the links.
std::optional<OpenFolder> RootFiles::openForChange(const QString &dir, Kind step, const QString &nameInErrors,
                                                   Missing missing) const
{
    const QString clean = cleanAbsolute(dir);
    if (!isBelowRoot(clean))
        refuse(step, nameInErrors);
    const std::optional<QString> place = rootPlace(step, missing);
    if (!place)
        return std::nullopt; // the root is not made yet: nothing lies in it, no link either
    UniqueFd rootFd(::open(QFile::encodeName(*place).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat root {};
    if (!rootFd.isValid() || ::fstat(rootFd.get(), &root) != 0)
        FileError::throwFromErrno(step, nameInErrors);
    // Opened at its resolved place but named m_root, so errors show the path as the caller knows
    // it.
    OpenFolder folder(std::move(rootFd), m_root);
    // For the root "/data/memo", "/data/memo/2024-03-06/img" leaves "/2024-03-06/img" and so two
    // steps. The root itself leaves none, and its own handle is returned.
    const QString relative = clean.mid(m_root.size());
    bool atRoot = true;
    for (const QString &name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::optional<OpenFolder> next = enter(folder, name, root, atRoot, step, nameInErrors, missing);
        if (!next)
            return std::nullopt;
        folder = std::move(*next);
        // Day folders lie directly in the root, so only the first component is judged as a day.
        atRoot = false;
    }
    return folder;
}

std::optional<QString> RootFiles::rootPlace(Kind step, Missing missing) const
{
    if (const auto guard = guardOf(m_root)) {
        // Made or checked by its guard before every change, never taken as found.
        struct stat status {};
        // With nothing to be made, an absent root is answered before the guard runs, so that a
        // removal, say, does not bring the root into being.
        if (missing == Missing::stop && ::lstat(QFile::encodeName(m_root).constData(), &status) != 0
            && errno == ENOENT)
            return std::nullopt;
        try {
            guard(m_root);
        } catch (const FileError &) {
            // Passed on unchanged to keep its own kind; the handler below turns another
            // ZaveloError into a FileError of this step, so callers meet one type of error.
            throw;
        } catch (const ZaveloError &refused) {
            throw FileError(step, refused.message());
        }
    }
    std::optional<QString> place = resolvedRoot(m_root);
    if (!place && missing == Missing::make) {
        // The root is the user's choice of place, made with its first folder.
        FileKit::makePath(m_root);
        place = resolvedRoot(m_root);
        if (!place)
            FileError::throwFromErrno(Kind::createFolderFailed, m_root);
    }
    return place;
}

std::optional<OpenFolder> RootFiles::enter(const OpenFolder &folder, const QString &name, const struct stat &root,
                                           bool atRoot, Kind step, const QString &nameInErrors, Missing missing) const
{
    const QByteArray entry = QFile::encodeName(name);
    // A folder made here and removed by someone else before it is opened is made again,
    // a few times.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NOFOLLOW keeps a link from being entered unseen. What is opened here is a real folder
        // below one already checked, so it needs no further check.
        UniqueFd fd(::openat(folder.fd(), entry.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.isValid())
            return OpenFolder(std::move(fd), folder.pathOf(name));
        // Saved at once, since later calls may overwrite errno.
        const int code = errno;
        if (code == ENOENT) {
            if (missing == Missing::stop)
                return std::nullopt;
            // The new folder is not trusted by name: the next round opens it as any other, so a
            // link put in its place is judged too.
            folder.makeFolder(name);
            continue;
        }
        // A link and a plain file can fail with the same code here, so the entry's own status
        // below tells them apart.
        if (code != ENOTDIR && code != ELOOP)
            FileError::throwFromErrno(step, nameInErrors, code);
        struct stat info {};
        if (::fstatat(folder.fd(), entry.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            FileError::throwFromErrno(step, nameInErrors);
        if (!S_ISLNK(info.st_mode))
            FileError::throwFromErrno(step, nameInErrors, ENOTDIR); // a file where a folder belongs
        // A link: followed only to a folder of the root.
        UniqueFd target(::openat(folder.fd(), entry.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!target.isValid()) {
            if (errno == ENOENT || errno == ELOOP)
                refuse(step, nameInErrors); // a link that leads nowhere
            FileError::throwFromErrno(step, nameInErrors);
        }
        // Asked of the open target, which is also the handle returned: swapping the link after
        // this check does not change where the step lands.
        if (!liesWithin(target.get(), root))
            refuse(step, nameInErrors);
        // A day's link, judged on the folder just opened: one swapped meanwhile for a link
        // to the trash, say, takes nothing.
        if (atRoot && DateKit::parseDay(name)) {
            // Lists the whole root afresh, since the verdict depends on what the other days reach.
            // The last two cases need no break because both calls throw.
            switch (RootDayLinks(folder).verdict(name, target.get())) {
            case RootDayLinks::Verdict::changes: break;
            case RootDayLinks::Verdict::leadsOut: refuse(step, nameInErrors);
            case RootDayLinks::Verdict::notItsOwn: refuseDay(folder.pathOf(name));
            }
        }
        // Keeps the link's path, not the target's, for errors; the next component is still opened
        // relative to the target.
        return OpenFolder(std::move(target), folder.pathOf(name));
    }
    // Reached only when all eight rounds found the folder missing again.
    FileError::throwFromErrno(Kind::createFolderFailed, folder.pathOf(name), ENOENT);
}

// The folder that holds `path`, opened for a change to that entry; nothing when it does not exist.
// The entry itself is not looked at, so a link at the name is left to OpenFolder's steps, which
// change the link and not its target.
std::optional<OpenFolder> RootFiles::holderOf(const QString &path, Kind step) const
{
    const QString clean = cleanAbsolute(path);
    // The root itself is never replaced, moved or removed through its data.
    if (clean == m_root || !isBelowRoot(clean))
        refuse(step, path);
    return openForChange(parentOf(clean), step, path, Missing::stop);
}

OpenFolder RootFiles::requireHolder(const QString &path, Kind step) const
{
    std::optional<OpenFolder> folder = holderOf(path, step);
    // For steps that cannot do without the folder: what holderOf() reports as nothing becomes an
    // ENOENT failure naming `path`.
    if (!folder)
        FileError::throwFromErrno(step, path, ENOENT);
    return std::move(*folder);
}

void RootFiles::requireInside(const QString &path, Kind step) const
{
    // The opened folder is dropped; only the exceptions matter. A folder that does not exist yet
    // passes, because no link has led out on the way to it.
    openForChange(path, step, path, Missing::stop);
}

// For questions about day links, not for changes: no guard runs, nothing is made, and a root that
// is missing or cannot be opened gives nothing instead of an error.
std::optional<OpenFolder> RootFiles::openResolvedRoot() const
{
    const std::optional<QString> place = resolvedRoot(m_root);
    if (!place)
        return std::nullopt;
    UniqueFd rootFd(::open(QFile::encodeName(*place).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.isValid())
        return std::nullopt;
    return OpenFolder(std::move(rootFd), m_root);
}

std::optional<RootDayLinks::Verdict> RootFiles::dayLink(const QString &dayFolder) const
{
    const QString clean = cleanAbsolute(dayFolder);
    // The root is ruled out by name because for "/" parentOf() gives "/" again, which would pass
    // it off as its own child.
    if (clean == m_root || parentOf(clean) != m_root)
        return std::nullopt;
    const std::optional<OpenFolder> root = openResolvedRoot();
    struct stat info {};
    const QByteArray name = QFile::encodeName(nameOf(clean));
    // AT_SYMLINK_NOFOLLOW looks at the entry itself: a real folder has no verdict to give, and the
    // costlier listing of the root is spared.
    if (!root || ::fstatat(root->fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    return RootDayLinks(*root).verdictOfLink(nameOf(clean));
}

QHash<QString, RootDayLinks::Verdict> RootFiles::dayLinks() const
{
    QHash<QString, RootDayLinks::Verdict> verdicts;
    const std::optional<OpenFolder> root = openResolvedRoot();
    if (!root)
        return verdicts;
    // One listing serves all the links, where calling dayLink() for each would list the root every
    // time. `root` must outlive `links`, which keeps only its descriptor number.
    const RootDayLinks links(*root);
    for (const QString &name : links.linkedDays()) {
        const UniqueFd target(
            ::openat(root->fd(), QFile::encodeName(name).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        // A link that opens no folder is left out of the result, so a missing key does not mean
        // that the day is an ordinary folder.
        if (target.isValid())
            verdicts.insert(name, links.verdict(name, target.get()));
    }
    return verdicts;
}

QStringList RootFiles::repeatingDays() const
{
    const std::optional<OpenFolder> root = openResolvedRoot();
    return root ? RootDayLinks(*root).repeatingDays() : QStringList();
}

// ---- Reading --------------------------------------------------------------------------

UniqueFd RootFiles::openRegularFile(const QString &path)
{
    try {
        // A read is not held to the root: the path may lie anywhere and links are followed. A
        // pipe, device or socket is logged once and the error still reaches the caller.
        return FileKit::openRegularFile(path);
    } catch (const FileError &error) {
        if (error.kind() == Kind::notRegularFile)
            logSkippedEntry(cleanAbsolute(path));
        throw;
    }
}

QByteArray RootFiles::readFile(const QString &path, qint64 limit)
{
    const UniqueFd fd = openRegularFile(path);
    // Reads from the descriptor just checked, not from the path again, so the file cannot be
    // exchanged between check and read.
    return FileKit::readOpenFile(fd.get(), path, limit);
}

QByteArray RootFiles::readLeadingBytes(const QString &path, qint64 count)
{
    const UniqueFd fd = openRegularFile(path);
    return FileKit::readOpenFileLeadingBytes(fd.get(), count, path);
}

std::optional<FileKit::EntryKind> RootFiles::kindAt(const QString &path)
{
    struct stat info {};
    // stat() follows links, so the answer is never EntryKind::link, and a link that leads nowhere
    // gives nothing, as a missing entry does.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (S_ISREG(info.st_mode))
        return FileKit::EntryKind::file;
    if (S_ISDIR(info.st_mode))
        return FileKit::EntryKind::folder;
    return FileKit::EntryKind::special;
}

QString RootFiles::readUtf8(const QString &path, qint64 limit) const
{
    return FileKit::decodeUtf8(readFile(path, limit), path);
}

bool RootFiles::sameContent(const QString &a, const QString &b) const
{
    return FileKit::sameContent(a, b);
}

QList<FileKit::FolderEntry> RootFiles::folderEntries(const QString &dir, bool includeHidden) const
{
    return FileKit::folderEntries(dir, includeHidden);
}

QList<FileKit::FolderEntry> RootFiles::withoutSpecialFiles(QList<FileKit::FolderEntry> entries, const QString &dir)
{
    entries.removeIf([&](const FileKit::FolderEntry &entry) {
        if (entry.kind != FileKit::EntryKind::special)
            return false;
        logSkippedEntry(cleanAbsolute(dir) + QLatin1Char('/') + entry.name);
        return true;
    });
    return entries;
}

QStringList RootFiles::entryNames(const QString &dir, bool includeHidden) const
{
    QStringList names;
    // folderEntries() itself leaves special entries in; they are dropped and logged only on this
    // way and in entriesOf().
    for (const FileKit::FolderEntry &entry : withoutSpecialFiles(folderEntries(dir, includeHidden), dir))
        names.append(entry.name);
    return names;
}

OpenFolder RootFiles::openFolder(const QString &dir) const
{
    return OpenFolder::open(dir, Kind::readFailed, dir);
}

QList<FileKit::FolderEntry> RootFiles::entriesOf(const OpenFolder &folder, bool includeHidden) const
{
    return withoutSpecialFiles(folder.entries(includeHidden), folder.path());
}

UniqueFd RootFiles::openRegularFile(const OpenFolder &folder, const FileKit::FolderEntry &entry, struct stat *info) const
{
    try {
        return folder.openRegularFile(entry, info);
    } catch (const FileError &error) {
        if (error.kind() == Kind::notRegularFile)
            logSkippedEntry(cleanAbsolute(folder.pathOf(entry.name)));
        throw;
    }
}

// ---- Changing -------------------------------------------------------------------------

void RootFiles::makePath(const QString &dir) const
{
    // Makes each missing folder on the way, the root included, under the same link rules as any
    // change; the handle of the last one is not needed.
    openForChange(dir, Kind::createFolderFailed, dir, Missing::make);
}

OpenFolder RootFiles::openFolderToChange(const QString &dir, Kind step) const
{
    // Opens `dir` itself, so the root is allowed here, unlike in openHolderToChange(), which opens
    // the parent and refuses the root. Neither creates a folder.
    std::optional<OpenFolder> folder = openForChange(dir, step, dir, Missing::stop);
    if (!folder)
        FileError::throwFromErrno(step, dir, ENOENT);
    return std::move(*folder);
}

OpenFolder RootFiles::openHolderToChange(const QString &path, Kind step) const
{
    return requireHolder(path, step);
}

void RootFiles::writeAtomically(const QString &path, const QByteArray &data) const
{
    // The open folder is a temporary that lives until the whole statement ends, so its descriptor
    // stays valid throughout the write.
    requireHolder(path, Kind::writeFailed).writeAtomically(nameOf(path), data);
}

bool RootFiles::writeIfFree(const QString &path, const QByteArray &data) const
{
    return writeIfFree(path, [&](const FileKit::Append &append) { append(QByteArrayView(data)); });
}

bool RootFiles::writeIfFree(const QString &path, const std::function<void(const FileKit::Append &append)> &fill) const
{
    return requireHolder(path, Kind::writeFailed).writeIfFree(nameOf(path), fill);
}

void RootFiles::append(const QString &path, QByteArrayView data) const
{
    requireHolder(path, Kind::writeFailed).append(nameOf(path), data);
}

bool RootFiles::moveIfFree(const QString &from, const QString &to) const
{
    // Both folders are opened and judged before anything moves: a refusal of either side leaves
    // both as they were.
    const OpenFolder source = requireHolder(from, Kind::moveFailed);
    const OpenFolder target = requireHolder(to, Kind::moveFailed);
    return source.moveIfFree(nameOf(from), target, nameOf(to));
}

void RootFiles::moveNoReplace(const QString &from, const QString &to) const
{
    // Turns the taken name, a plain false from moveIfFree(), into an error that names the target.
    if (!moveIfFree(from, to))
        FileError::throwFromErrno(Kind::moveFailed, to, EEXIST);
}

void RootFiles::copyNoReplace(const QString &from, const QString &to, const FileKit::StopRequest &stopped) const
{
    // The target is judged first, so a refused one costs no opening of the source. The source is
    // only read and may lie outside the root.
    const OpenFolder target = requireHolder(to, Kind::writeFailed);
    const UniqueFd source = FileKit::openRegularFile(from);
    target.copyNoReplace(source.get(), from, nameOf(to), stopped);
}

bool RootFiles::removeFile(const QString &path) const
{
    const std::optional<OpenFolder> folder = holderOf(path, Kind::removeFailed);
    // Without a holding folder there is nothing to remove, which is false and no error; a path
    // outside the root, or the root itself, still throws.
    return folder && folder->removeFile(nameOf(path));
}

bool RootFiles::removeRecursively(const QString &path) const
{
    const std::optional<OpenFolder> folder = holderOf(path, Kind::removeFailed);
    return folder && folder->removeRecursively(nameOf(path));
}
