#pragma once

#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <dirent.h>
#include <functional>

struct stat;

// Durable file steps of the storage layer. Every failure throws FileError.
//
// A replaced file is never seen half-written: the new content goes to a temporary file
// in the same folder (a hidden name that never ends in ".md", so listings skip it), is
// flushed to the disk, renamed over the target, and the folder entry is flushed too.
// A step that has reached its final name is a success: a failed flush of the folder after
// it is logged, not thrown (a folder that may be written but not read cannot be flushed).
// Moves and copies that must not overwrite use a no-replace rename: a plain rename
// would silently replace a file that appeared in the meantime.
//
// Each step that changes a folder opens that folder once and acts relative to it
// (OpenFolder): a folder on the way swapped meanwhile does not move where the step lands.
//
// Only regular files are read: a file is opened without waiting (a named pipe would block
// the opening thread until some writer came), and what was opened must be a regular file
// (a pipe or a device could block the read or never end). Every read is bounded by the
// size its kind of file may have (ReadLimits.h).
namespace FileKit {

bool exists(const QString &path);
bool isDirectory(const QString &path);
bool isRegularFile(const QString &path);

// Creates the folder with every missing parent; an existing folder is fine.
void makePath(const QString &dir);

// The regular file at `path`, open for reading. A missing file throws noSuchFile, a
// folder readFailed, a pipe, socket or device notRegularFile; links are followed.
UniqueFd openRegularFile(const QString &path);
// As above, for `name` relative to the open folder `folder` (AT_FDCWD: `name` is a path);
// `path` names the file in errors, and `info`, when given, gets what the open file is.
UniqueFd openRegularFileAt(int folder, const QString &name, const QString &path, struct stat *info = nullptr);
// Throws unless `info` describes a regular file: readFailed for a folder, notRegularFile
// for a pipe, socket or device.
void requireRegular(const struct stat &info, const QString &path);
// What remains of the open regular file, at most `limit` bytes (more throws tooLarge);
// `path` names the file in errors.
QByteArray readOpenFile(int fd, const QString &path, qint64 limit);
// As above, for a file just found to hold `size` bytes: mostly one read.
QByteArray readOpenFile(int fd, qint64 size, const QString &path, qint64 limit);
// The whole regular file at `path`, at most `limit` bytes.
QByteArray readFile(const QString &path, qint64 limit);
// The first `count` bytes of the regular file at `path` (fewer when it is shorter): what a
// type is told by.
QByteArray readLeadingBytes(const QString &path, qint64 count);
// As above, for the file `fd` just opened; `path` names it in errors.
QByteArray readOpenFileLeadingBytes(int fd, qint64 count, const QString &path);
// The file as UTF-8 text; invalid UTF-8 throws (readFailed).
QString readUtf8(const QString &path, qint64 limit);
// The bytes as UTF-8 text; invalid UTF-8 throws readFailed naming `path`.
QString decodeUtf8(const QByteArray &bytes, const QString &path);

// Replaces (or creates) `path` with `data` in one step, durably.
void writeAtomically(const QString &path, const QByteArray &data);
// Creates `path` with `data` in one step, durably, unless `path` exists. Returns false
// (and changes nothing) when the name is taken, also by a writer that took it meanwhile.
bool writeIfFree(const QString &path, const QByteArray &data);
// Adds one piece to the content of a file being written.
using Append = std::function<void(QByteArrayView piece)>;
// As writeIfFree(), for content too large to hold at once: `fill` appends it piece by
// piece. What `fill` throws ends the write and leaves nothing behind.
bool writeIfFree(const QString &path, const std::function<void(const Append &append)> &fill);

// Moves `from` to `to` unless `to` exists. Returns false (and changes nothing) when
// the target is taken.
bool moveIfFree(const QString &from, const QString &to);
// As moveIfFree, but a taken target throws FileError(fileExists).
void moveNoReplace(const QString &from, const QString &to);
// Copies the regular file `from` to `to`, durably; a taken target throws
// FileError(fileExists) and leaves it untouched.
void copyNoReplace(const QString &from, const QString &to);

// Answers true once a long copy should stop; safe from any thread.
using StopRequest = std::function<bool()>;

// Copies what remains of the open file `from` into the open file `to`, both the caller's
// to close; a failed read names `fromPath`, a failed write `toPath`. Between pieces it asks
// `stopped` (when given) and throws CancellationError once that answers true.
void copyContent(int from, int to, const QString &fromPath, const QString &toPath, const StopRequest &stopped = {});
// Writes all of `data` to the open file `fd`; a failure names `path`.
void writeAll(int fd, const char *data, qint64 size, const QString &path);

// Removes a file; returns false when there was none.
bool removeFile(const QString &path);
// Removes a file or a folder with everything in it; returns false when there was none.
// The removal of `path` itself is flushed to the disk once, at the end.
bool removeRecursively(const QString &path);
// As removeRecursively, but flushes nothing: for scratch trees nobody needs gone after a
// crash (a backup's work folder, a restore's staging folder).
bool discardTree(const QString &path);

// A new name of the temporary files' form.
QString newTemporaryName();
// Whether `fileName` has the form of the temporary files above (".zavelo-*.tmp"). One left
// by a process that died is scratch; one this process holds is claimed (ScratchClaim).
bool isTemporaryName(const QString &fileName);

// Byte-for-byte equality of two files (both must be readable regular files).
bool sameContent(const QString &a, const QString &b);

// What an entry of a folder is, its name not followed when it is a link.
enum class EntryKind {
    file,
    folder,
    link,
    // A pipe, socket or device.
    special,
};
struct FolderEntry {
    QString name;
    EntryKind kind;
};

// The entries of a folder, in the order the file system gives them; names starting with
// "." are left out unless includeHidden. A missing or unreadable folder throws.
QList<FolderEntry> folderEntries(const QString &dir, bool includeHidden = false);
// The entries of the open listing `handle`, which this closes; `dir` names it in errors.
QList<FolderEntry> entriesOf(DIR *handle, const QString &dir, bool includeHidden);
// The names of folderEntries().
QStringList entryNames(const QString &dir, bool includeHidden = false);

} // namespace FileKit
