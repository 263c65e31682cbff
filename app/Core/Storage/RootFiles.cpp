#include "Core/Storage/RootFiles.h"

#include "Core/Extensions/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileError::Kind;

// `path` is `folder` itself or lies inside it; both clean, `folder` not "/".
bool isAtOrBelow(const QString &path, const QString &folder)
{
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString parentOf(const QString &cleanPath)
{
    const qsizetype slash = cleanPath.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : cleanPath.left(slash);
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
std::optional<QString> resolvedRoot(const QString &root)
{
    static std::mutex mutex;
    static QHash<QString, QString> resolved;
    {
        const std::lock_guard lock(mutex);
        const auto known = resolved.constFind(root);
        if (known != resolved.constEnd())
            return *known;
    }
    const std::optional<QString> place = realPath(root);
    if (place) {
        const std::lock_guard lock(mutex);
        resolved.insert(root, *place);
    }
    return place;
}

// Logs `text` about `path` the first time only: listings and loads repeat, the line need not.
void logOnce(const QString &path, const QString &text)
{
    static std::mutex mutex;
    static QSet<QString> logged;
    {
        const std::lock_guard lock(mutex);
        if (logged.contains(path))
            return;
        logged.insert(path);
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

// ---- Checks ---------------------------------------------------------------------------

bool RootFiles::isBelowRoot(const QString &cleanPath) const
{
    if (m_root == QLatin1String("/"))
        return cleanPath.startsWith(QLatin1Char('/'));
    return isAtOrBelow(cleanPath, m_root);
}

bool RootFiles::liesInResolvedRoot(const QString &resolvedPath) const
{
    const std::optional<QString> root = resolvedRoot(m_root);
    if (!root)
        return false;
    if (*root == QLatin1String("/"))
        return true;
    return isAtOrBelow(resolvedPath, *root);
}

void RootFiles::refuse(Kind step, const QString &path) const
{
    const FileError error = FileError::outsideRoot(step, path);
    logOnce(path, QStringLiteral("⚠️ RootFiles: %1：%2").arg(error.message(), Logger::privateValue(path)));
    throw error;
}

void RootFiles::requireInside(const QString &path, Kind step) const
{
    requireResolvesInside(path, step, path);
}

void RootFiles::requireResolvesInside(const QString &start, Kind step, const QString &path) const
{
    QString current = cleanAbsolute(start);
    if (!isBelowRoot(current))
        refuse(step, path);
    for (;;) {
        if (const std::optional<QString> resolved = realPath(current)) {
            if (!liesInResolvedRoot(*resolved))
                refuse(step, path);
            return;
        }
        const int code = errno;
        if (code != ENOENT && code != ENOTDIR) {
            if (code == ELOOP)
                refuse(step, path);
            // Unsearchable on the way: the step itself cannot reach the path either.
            FileError::throwFromErrno(step, path, code);
        }
        struct stat info {};
        if (::lstat(QFile::encodeName(current).constData(), &info) == 0)
            refuse(step, path); // there, but it does not resolve: a link that leads nowhere
        if (current == m_root)
            return; // the root is not made yet: nothing lies in it, no link either
        current = parentOf(current);
    }
}

void RootFiles::requireFolderInside(const QString &path, Kind step) const
{
    const QString clean = cleanAbsolute(path);
    // The root itself is never replaced, moved or removed through its data.
    if (clean == m_root || !isBelowRoot(clean))
        refuse(step, path);
    requireResolvesInside(parentOf(clean), step, path);
}

// ---- Reading --------------------------------------------------------------------------

UniqueFd RootFiles::openRegularFile(const QString &path) const
{
    try {
        return FileKit::openRegularFile(path);
    } catch (const FileError &error) {
        if (error.kind() == Kind::notRegularFile)
            logSkippedEntry(cleanAbsolute(path));
        throw;
    }
}

QByteArray RootFiles::readFile(const QString &path, qint64 limit) const
{
    const UniqueFd fd = openRegularFile(path);
    return FileKit::readOpenFile(fd.get(), path, limit);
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

QStringList RootFiles::entryNames(const QString &dir, bool includeHidden) const
{
    QStringList names;
    for (const FileKit::FolderEntry &entry : folderEntries(dir, includeHidden)) {
        if (entry.kind == FileKit::EntryKind::special)
            logSkippedEntry(cleanAbsolute(dir) + QLatin1Char('/') + entry.name);
        else
            names.append(entry.name);
    }
    return names;
}

// ---- Changing -------------------------------------------------------------------------

void RootFiles::makePath(const QString &dir) const
{
    requireInside(dir, Kind::createFolderFailed);
    FileKit::makePath(dir);
}

void RootFiles::writeAtomically(const QString &path, const QByteArray &data) const
{
    requireFolderInside(path, Kind::writeFailed);
    FileKit::writeAtomically(path, data);
}

bool RootFiles::writeIfFree(const QString &path, const QByteArray &data) const
{
    requireFolderInside(path, Kind::writeFailed);
    return FileKit::writeIfFree(path, data);
}

bool RootFiles::writeIfFree(const QString &path, const std::function<void(const FileKit::Append &append)> &fill) const
{
    requireFolderInside(path, Kind::writeFailed);
    return FileKit::writeIfFree(path, fill);
}

bool RootFiles::moveIfFree(const QString &from, const QString &to) const
{
    requireFolderInside(from, Kind::moveFailed);
    requireFolderInside(to, Kind::moveFailed);
    return FileKit::moveIfFree(from, to);
}

void RootFiles::moveNoReplace(const QString &from, const QString &to) const
{
    requireFolderInside(from, Kind::moveFailed);
    requireFolderInside(to, Kind::moveFailed);
    FileKit::moveNoReplace(from, to);
}

void RootFiles::copyNoReplace(const QString &from, const QString &to) const
{
    requireFolderInside(to, Kind::writeFailed);
    FileKit::copyNoReplace(from, to);
}

bool RootFiles::removeFile(const QString &path) const
{
    requireFolderInside(path, Kind::removeFailed);
    return FileKit::removeFile(path);
}

bool RootFiles::removeRecursively(const QString &path) const
{
    requireFolderInside(path, Kind::removeFailed);
    return FileKit::removeRecursively(path);
}
