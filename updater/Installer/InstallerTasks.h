#pragma once

#include "updater/LocalUpdateRequest.h"
#include "updater/SealKey.h"

#include <QString>
#include <optional>

// The installer's two blocking tasks, run off the main thread.
namespace InstallerTasks {

// The installed folder carries the trusted seal and the requesting build; the package is
// prepared and its staged folder carries the trusted seal too. Returns the staging folder
// (removed again when its check fails). Throws UpdateInstaller::Failure or FileError.
QString verify(const QString &target, const LocalUpdateRequest &request, const QString &updatesDir,
               const std::optional<SealKey> &trustedKey);

// The bundle swap with the install copy checked by both checks. Returns the backup path.
QString swap(const QString &stagingFolder, const QString &target, const LocalUpdateRequest &request,
             const std::optional<SealKey> &trustedKey);

} // namespace InstallerTasks
