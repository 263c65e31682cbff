#pragma once

#include <QByteArray>
#include <QString>

// Reads the small files of the update folder without trusting what stands at their names:
// the update folder lies in a data root that may be synced or shared. Only a regular
// file is read, opened without following a link at its name, and never more than `cap`
// bytes. A FIFO, device, folder or link throws FileError(readFailed); no item throws
// FileError(noSuchFile).
namespace UpdateFileReader {

inline constexpr qint64 smallFileCap = 1024 * 1024;

QByteArray read(const QString &path, qint64 cap = smallFileCap);
// True when a regular file (not a link) stands at `path`.
bool isRegularFile(const QString &path);

} // namespace UpdateFileReader
