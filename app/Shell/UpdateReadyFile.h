#pragma once

#include <QString>

// How an application the installer relaunched says it is up: once its window shows it
// creates the file ZAVELO_UPDATE_READY_FILE names (new, never through a link, 0600) with
// its process id inside. Linux has no "finished launching" of its own.
namespace UpdateReadyFile {

inline constexpr const char *variable = "ZAVELO_UPDATE_READY_FILE";

// Creates the file the environment names, if any; failures are logged.
void announce();
// Returns false when the file cannot be created (it exists, a link stands there, ...).
bool create(const QString &path, qint64 pid);

} // namespace UpdateReadyFile
