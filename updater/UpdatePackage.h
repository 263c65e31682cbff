#pragma once

#include "updater/UpdateManifest.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace UpdateInstaller {

inline constexpr const char *unzipProgram = "/usr/bin/unzip";

// Copies the package into a new ".staging-<UUID>" folder of the update folder, checks the
// copy's SHA-256, refuses archives with unsafe names, links or more content than there is
// room for, unpacks it and validates "Zavelo.app" inside. Returns the staging folder; on
// any failure after it was made it is removed first. Throws Failure or FileError.
QString prepare(const UpdateManifest &manifest, const QString &updatesDir);

// What makes an archive unsafe to unpack, from unzip's name listing ("-Z1") and long listing
// ("-Z -l"): a name that could land outside the folder, a link entry, or more content than
// `availableBytes`. Nothing when it is safe.
std::optional<QString> listingProblem(const QStringList &names, const QStringList &longListing, qint64 availableBytes);

// The staged application of a staging folder.
QString stagedApp(const QString &stagingFolder);

} // namespace UpdateInstaller
