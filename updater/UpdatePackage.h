#pragma once

#include "Core/Storage/DiskSpace.h"
#include "updater/UpdateManifest.h"

#include <QString>
#include <optional>

namespace UpdateInstaller {

// The most entries a package may hold: the application folder holds a few dozen files,
// and one that bundled its libraries and plugins a few thousand.
inline constexpr quint64 maxPackageEntries = 10000;
// The most a package may unpack to, whatever the room: the application folder holds tens
// of MB, and one that bundled its libraries, plugins and web engine some hundreds.
inline constexpr qint64 maxPackageBytes = qint64(4) << 30;
// Why a package that would unpack to more than there is room for was refused; what it
// needs and what is free follow.
inline const QString noRoomText = QStringLiteral("磁盘空间不足");

// Removes the staging folders that runs killed while they worked left in the update folder
// (a stop ends that removal with CancellationError, leaving the rest to the next run), then
// copies the package into a new ".staging-<UUID>" folder of the update folder, checks the
// copy's SHA-256, refuses archives of more than maxPackageEntries entries, with unsafe
// names, links, more content than maxPackageBytes or than there is room for (`room`, by
// default what the staging folder's disk has free; an unknown room refuses nothing),
// unpacks it counting every byte written
// (ZipUnpacker: an entry that grows past the size it declares is refused too) and
// validates "Zavelo.app" inside. Returns the staging folder; on any failure after it was
// made it is removed first, also when a stop is asked (CancellationError, taken between
// the pieces of the digest, the records of the directory, the entries unpacked and the
// files checked).
// Throws Failure, FileError or CancellationError.
QString prepare(const UpdateManifest &manifest, const QString &updatesDir,
                const std::optional<DiskSpace> &room = std::nullopt);

// The staged application of a staging folder.
QString stagedApp(const QString &stagingFolder);

} // namespace UpdateInstaller
