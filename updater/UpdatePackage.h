#pragma once

#include "updater/UpdateManifest.h"

#include <QString>

namespace UpdateInstaller {

inline constexpr const char *unzipProgram = "/usr/bin/unzip";

// Copies the package into a new ".staging-<UUID>" folder of the update folder, checks the
// copy's SHA-256, refuses archives with unsafe names, links or more content than there is
// room for, unpacks it and validates "Zavelo.app" inside. Returns the staging folder; on
// any failure after it was made it is removed first. Throws Failure or FileError.
QString prepare(const UpdateManifest &manifest, const QString &updatesDir);

// The staged application of a staging folder.
QString stagedApp(const QString &stagingFolder);

} // namespace UpdateInstaller
