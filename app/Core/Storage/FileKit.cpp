/*
 * Carries out file steps given by path. For a write, move, copy or removal the path is split into
 * a folder and a name, the folder is opened, and the OpenFolder does the step on the bare name.
 * Reads pass through one checked open and then either readOpenFile(), which grows a buffer up to a
 * limit, or readSome(), which fills fixed chunks. writeAll() and copyContent() work on descriptors
 * that stay the caller's. Failed system calls are turned into a FileError at once, before another
 * call can change errno.
 */
#include "Core/Storage/FileKit.h"

#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStringDecoder>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

// `path` as the folder that holds it and its name there.
struct Place {
    QString folder;
    QString name;
};
// Cleaning first drops a trailing slash and resolves ".." by text alone, without following links:
// "/a/b/../c/" becomes "/a/c", thus folder "/a" and name "c". For "/x" the last slash is at 0,
// where left(0) would give an empty folder, so "/" is put in.
Place placeOf(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    return Place{slash <= 0 ? QStringLiteral("/") : clean.left(slash), clean.mid(slash + 1)};
}

// The folder that holds `path`, open for a step of `kind` on it; a failure names `path`.
OpenFolder folderOf(const Place &place, Kind kind, const QString &path)
{
    return OpenFolder::open(place.folder, kind, path);
}

// As folderOf(), or nothing when the folder is missing: then so is what it would hold.
std::optional<OpenFolder> folderIfPresent(const Place &place, Kind kind, const QString &path)
{
    try {
        return folderOf(place, kind, path);
    } catch (const FileError &error) {
        // Only a missing folder counts as nothing to remove; a refused permission or any other
        // cause still reaches the caller.
        if (error.systemCode() == ENOENT)
            return std::nullopt;
        throw;
    }
}

const QString temporaryPrefix = QStringLiteral(".zavelo-");
const QString temporarySuffix = QStringLiteral(".tmp");

// One read(2) of at most `capacity` bytes, asked again when a signal interrupts it.
qsizetype readOnce(int fd, char *buffer, qsizetype capacity, const QString &path)
{
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size_t(capacity));
        if (count >= 0)
            return count;
        if (errno != EINTR)
            FileError::throwFromErrno(Kind::readFailed, path);
    }
}

// Reads up to `capacity` bytes (fewer only at the end of the file); 0 at the end.
qsizetype readSome(int fd, char *buffer, qsizetype capacity, const QString &path)
{
    // A single read may return less than asked before the end of the file. Filling the whole
    // buffer lets callers take a short count as the end, and lets sameContent() compare two files
    // chunk by chunk in step.
    qsizetype filled = 0;
    while (filled < capacity) {
        const qsizetype count = readOnce(fd, buffer + filled, capacity - filled, path);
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

} // namespace

void writeAll(int fd, const char *data, qint64 size, const QString &path)
{
    // write(2) may take only part of the data, so the pointer and the rest move on by what was
    // taken: of 100 bytes with 60 written, the next turn offers the last 40.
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
    // lstat looks at the name itself, so a link whose target is gone still exists here.
    // isDirectory() and isRegularFile() follow links and answer false for it.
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
    // The root is its own parent, which ends the recursion. For "/a/b/c" with only "/a" present,
    // "/a/b" is made and "/a" flushed before "/a/b/c" is made and "/a/b" flushed.
    if (parent != dir && !isDirectory(parent))
        makePath(parent);
    if (::mkdir(native(dir).constData(), 0777) != 0) {
        // Someone else may have created the folder since the check above; that is as good as
        // creating it. A file standing at the name also gives EEXIST, but fails the second test
        // and throws.
        if (errno == EEXIST && isDirectory(dir))
            return;
        FileError::throwFromErrno(Kind::createFolderFailed, dir);
    }
    // The new folder's entry must survive a crash as surely as the files put into it.
    OpenFolder::sync(parent);
}

void requireRegular(const struct stat &info, const QString &path)
{
    if (S_ISDIR(info.st_mode))
        FileError::throwFromErrno(Kind::readFailed, path, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw FileError::notRegularFile(path);
}

UniqueFd openRegularFile(const QString &path)
{
    return openRegularFileAt(AT_FDCWD, path, path);
}

UniqueFd openRegularFileAt(int folder, const QString &name, const QString &path, struct stat *info)
{
    const QByteArray entry = native(name);
    struct stat status {};
    // Asked before opening: opening a device can act on its own (a watchdog, a tape).
    if (::fstatat(folder, entry.constData(), &status, 0) != 0)
        FileError::throwFromErrno(Kind::readFailed, path);
    requireRegular(status, path);
    // Without O_NONBLOCK, opening a named pipe put there meanwhile would wait for a writer
    // that may never come; what was opened is checked again.
    UniqueFd fd(::openat(folder, entry.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        FileError::throwFromErrno(Kind::readFailed, path);
    if (::fstat(fd.get(), &status) != 0)
        FileError::throwFromErrno(Kind::readFailed, path);
    requireRegular(status, path);
    // Filled only once all checks have passed, and from the open descriptor, so it describes the
    // file that will be read even if the name was replaced in between.
    if (info)
        *info = status;
    return fd;
}

QByteArray readOpenFile(int fd, const QString &path, qint64 limit)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        FileError::throwFromErrno(Kind::readFailed, path);
    // The size is only a first guess for the buffer: if part of the file was already read, the
    // loop simply meets the end sooner.
    return readOpenFile(fd, info.st_size, path, limit);
}

QByteArray readOpenFile(int fd, qint64 size, const QString &path, qint64 limit)
{
    // A file of exactly `limit` bytes is accepted. The check also keeps the first buffer within
    // limit + 1 bytes, which the loop below relies on.
    if (size > limit)
        throw FileError::tooLarge(path, limit);
    // Room for one byte more than the size: a file that grew since is read on, and still
    // cut off at the limit.
    QByteArray content(qsizetype(size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == content.size()) {
            // The buffer never exceeds limit + 1 bytes, so filling it that far proves the file too
            // large. With a limit of 1000 and a size of 1000 the buffer holds 1001; a file that
            // has grown by one byte fills it and throws, while an unchanged one stops at 1000 and
            // is returned.
            if (filled > limit)
                throw FileError::tooLarge(path, limit);
            content.resize(qsizetype(std::min<qint64>(limit + 1, qint64(content.size()) * 2 + 64 * 1024)));
        }
        const qsizetype wanted = content.size() - filled;
        const qsizetype count = readOnce(fd, content.data() + filled, wanted, path);
        if (count == 0)
            break;
        filled += count;
        // A read that stops short with the whole size in hand has met the end: asking again
        // would only hear so.
        if (filled == size && count < wanted)
            break;
    }
    content.truncate(filled);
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
    return readOpenFileLeadingBytes(fd.get(), count, path);
}

QByteArray readOpenFileLeadingBytes(int fd, qint64 count, const QString &path)
{
    QByteArray head(qsizetype(count), Qt::Uninitialized);
    head.truncate(readSome(fd, head.data(), head.size(), path));
    return head;
}

QString decodeUtf8(const QByteArray &bytes, const QString &path)
{
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back, waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and the conversion to QString does the work. The type must
    // stay spelled out: with auto, hasError() would be asked before anything was decoded.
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
    // The whole content goes in as one piece, so both forms share the same path to the disk.
    return writeIfFree(path, [&](const Append &append) { append(QByteArrayView(data)); });
}

bool writeIfFree(const QString &path, const std::function<void(const Append &append)> &fill)
{
    const Place place = placeOf(path);
    return folderOf(place, Kind::writeFailed, path).writeIfFree(place.name, fill);
}

void writeAtomically(const QString &path, const QByteArray &data)
{
    const Place place = placeOf(path);
    folderOf(place, Kind::writeFailed, path).writeAtomically(place.name, data);
}

bool moveIfFree(const QString &from, const QString &to)
{
    const Place source = placeOf(from);
    const Place target = placeOf(to);
    // Both folders are open before anything moves, and a failure to open either one names `from`,
    // the file being moved.
    return folderOf(source, Kind::moveFailed, from)
        .moveIfFree(source.name, folderOf(target, Kind::moveFailed, from), target.name);
}

void moveNoReplace(const QString &from, const QString &to)
{
    // The false result carries no errno, so EEXIST is given explicitly; fromErrno() turns it into
    // fileExists, naming the target.
    if (!moveIfFree(from, to))
        FileError::throwFromErrno(Kind::moveFailed, to, EEXIST);
}

void copyNoReplace(const QString &from, const QString &to)
{
    // The source is opened and checked first, so a missing or unsuitable one throws before the
    // target's folder is touched.
    const UniqueFd source = openRegularFile(from);
    const Place target = placeOf(to);
    folderOf(target, Kind::writeFailed, to).copyNoReplace(source.get(), from, target.name);
}

void copyContent(int from, int to, const QString &fromPath, const QString &toPath, const StopRequest &stopped)
{
    readAll(from, fromPath, [&](const char *data, qint64 size) {
        // Asked before each piece of at most 64 KB, the first included: a 150 KB file asks three
        // times, an empty one never. What was already written stays in `to` when this throws, so
        // the caller has to deal with the partial copy.
        if (stopped && stopped())
            throw CancellationError();
        writeAll(to, data, size, toPath);
    });
}

bool removeFile(const QString &path)
{
    const Place place = placeOf(path);
    const std::optional<OpenFolder> folder = folderIfPresent(place, Kind::removeFailed, path);
    // A missing folder gives the same false as a missing file, so removing something twice is no
    // error.
    return folder && folder->removeFile(place.name);
}

bool removeRecursively(const QString &path)
{
    const Place place = placeOf(path);
    const std::optional<OpenFolder> folder = folderIfPresent(place, Kind::removeFailed, path);
    return folder && folder->removeRecursively(place.name);
}

bool discardTree(const QString &path)
{
    const Place place = placeOf(path);
    const std::optional<OpenFolder> folder = folderIfPresent(place, Kind::removeFailed, path);
    return folder && folder->discardTree(place.name);
}

QString newTemporaryName()
{
    // The number is padded to 16 hex digits, so these names all have one length: 255 gives
    // ".zavelo-00000000000000ff.tmp". Nothing is created or looked up here; the name is not
    // reserved.
    return temporaryPrefix
        + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
        + temporarySuffix;
}

bool isTemporaryName(const QString &fileName)
{
    // The length test demands at least one character between prefix and suffix: ".zavelo-.tmp" has
    // just the 12 characters of the two and is refused.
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
    // Different sizes settle the answer without reading any content.
    if (infoA.st_size != infoB.st_size)
        return false;
    constexpr qsizetype chunk = 256 * 1024;
    QByteArray bufferA(chunk, Qt::Uninitialized);
    QByteArray bufferB(chunk, Qt::Uninitialized);
    for (;;) {
        const qsizetype countA = readSome(fileA.get(), bufferA.data(), chunk, a);
        const qsizetype countB = readSome(fileB.get(), bufferB.data(), chunk, b);
        // The counts are compared first, so memcmp only looks at bytes both reads filled. They can
        // differ even after equal sizes, when a file changes during the comparison.
        if (countA != countB || std::memcmp(bufferA.constData(), bufferB.constData(), size_t(countA)) != 0)
            return false;
        // Both counts are 0 here, so both files ended together with no difference found; two empty
        // files are equal on the first turn.
        if (countA == 0)
            return true;
    }
}

QList<FolderEntry> folderEntries(const QString &dir, bool includeHidden)
{
    DIR *handle = ::opendir(native(dir).constData());
    if (!handle)
        FileError::throwFromErrno(Kind::readFailed, dir);
    return entriesOf(handle, dir, includeHidden);
}

QList<FolderEntry> entriesOf(DIR *handle, const QString &dir, bool includeHidden)
{
    // The guard closes the listing on each way out, including a throw from inside the loop, so the
    // caller must not close or use the handle afterwards.
    const auto closeHandle = qScopeGuard([handle] { ::closedir(handle); });
    QList<FolderEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is reset on each turn because the calls made for the previous entry may have left a
        // value in it.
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
        // The kind is asked relative to the open listing, not through `dir`, so it stays right if
        // that path is swapped meanwhile. Name and kind are copied out, since the next readdir may
        // overwrite the entry.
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
