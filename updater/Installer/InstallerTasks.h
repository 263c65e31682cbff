#pragma once

#include "updater/LocalUpdateRequest.h"
#include "updater/SealKey.h"

#include <QString>
#include <optional>

// The installer's two blocking tasks, run off the main thread.
namespace InstallerTasks {

// The installed folder carries the requesting build and, when it is sealed (a local install
// is not), the trusted seal; the package is prepared and its staged folder carries the
// trusted seal. Returns the staging folder (removed again when its check fails or a stop is
// asked). Throws UpdateInstaller::Failure, FileError or CancellationError.
QString verify(const QString &target, const LocalUpdateRequest &request, const QString &updatesDir,
               const std::optional<SealKey> &trustedKey);

// The bundle swap with the install copy checked by both checks. Returns the backup path.
QString swap(const QString &stagingFolder, const QString &target, const LocalUpdateRequest &request,
             const std::optional<SealKey> &trustedKey);

} // namespace InstallerTasks
