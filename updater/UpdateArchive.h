#pragma once

#include "updater/UpdateManifest.h"

#include <QString>

// Where the package of a manifest lies and what it hashes to.
namespace UpdateInstaller {

inline const QString defaultArchiveName = QStringLiteral("Zavelo.app.zip");

// The package's path in the update folder. Throws Failure "更新包路径无效，请重新制作更新包"
// for an unacceptable name or anything but a regular file at it (a link, a FIFO, a
// folder), and "更新包缺失，请重新制作更新包后再检查" when nothing stands there.
QString archivePath(const UpdateManifest &manifest, const QString &updatesDir);

// SHA-256 of the file, 64 lower-case hexadecimal digits, read in chunks of 1 MiB. Throws
// FileError, and CancellationError when a stop is asked (checked between chunks).
QString digest(const QString &path);

// Whether `text` is 64 hexadecimal digits, in either case.
bool isSha256Text(const QString &text);

} // namespace UpdateInstaller
