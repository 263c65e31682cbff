#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

// Durable file steps of the storage layer. Every failure throws FileError.
//
// A replaced file is never seen half-written: the new content goes to a temporary file
// in the same folder (a hidden name that never ends in ".md", so listings skip it), is
// flushed to the disk, renamed over the target, and the folder entry is flushed too.
// A step that has reached its final name is a success: a failed flush of the folder after
// it is logged, not thrown (a folder that may be written but not read cannot be flushed).
// Moves and copies that must not overwrite use a no-replace rename: a plain rename
// would silently replace a file that appeared in the meantime.
namespace FileKit {

bool exists(const QString &path);
bool isDirectory(const QString &path);
bool isRegularFile(const QString &path);

// Creates the folder with every missing parent; an existing folder is fine.
void makePath(const QString &dir);

QByteArray readFile(const QString &path);
// The file as UTF-8 text; invalid UTF-8 throws (readFailed).
QString readUtf8(const QString &path);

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
// Copies the file `from` to `to`, durably; a taken target throws FileError(fileExists)
// and leaves it untouched.
void copyNoReplace(const QString &from, const QString &to);

// Copies what remains of the open file `from` into the open file `to`, both the caller's
// to close; a failed read names `fromPath`, a failed write `toPath`.
void copyContent(int from, int to, const QString &fromPath, const QString &toPath);

// Removes a file; returns false when there was none.
bool removeFile(const QString &path);
// Removes a file or a folder with everything in it; returns false when there was none.
// The removal of `path` itself is flushed to the disk once, at the end.
bool removeRecursively(const QString &path);
// As removeRecursively, but flushes nothing: for scratch trees nobody needs gone after a
// crash (a backup's work folder, a restore's staging folder).
bool discardTree(const QString &path);

// Whether `fileName` has the form of the temporary files above (".zavelo-*.tmp"). One left
// by a process that died is scratch; one this process holds is claimed (ScratchClaim).
bool isTemporaryName(const QString &fileName);

// Byte-for-byte equality of two files (both must be readable).
bool sameContent(const QString &a, const QString &b);

// Names inside a folder, in the order the file system gives them; names starting with
// "." are left out unless includeHidden. A missing or unreadable folder throws.
QStringList entryNames(const QString &dir, bool includeHidden = false);

} // namespace FileKit
