#pragma once

#include "updater/UpdateManifest.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace UpdateInstaller {

inline constexpr const char *unzipProgram = "/usr/bin/unzip";
// Why a package that would unpack to more than there is room for was refused.
inline const QString noRoomText = QStringLiteral("磁盘空间不足");

// Copies the package into a new ".staging-<UUID>" folder of the update folder, checks the
// copy's SHA-256, refuses archives with unsafe names, links or more content than there is
// room for (the free space, or `maxUnpackedBytes`), unpacks it counting every byte written
// (ZipUnpacker: an entry that grows past the size it declares is refused too) and
// validates "Zavelo.app" inside. Returns the staging folder; on any failure after it was
// made it is removed first. Throws Failure or FileError.
QString prepare(const UpdateManifest &manifest, const QString &updatesDir,
                std::optional<qint64> maxUnpackedBytes = std::nullopt);

// What makes an archive unsafe to unpack, from unzip's name listing ("-Z1") and long listing
// ("-Z -l"): a name that could land outside the folder, a link entry, or more content than
// `availableBytes`. Nothing when it is safe.
std::optional<QString> listingProblem(const QStringList &names, const QStringList &longListing, qint64 availableBytes);

// The staged application of a staging folder.
QString stagedApp(const QString &stagingFolder);

} // namespace UpdateInstaller
