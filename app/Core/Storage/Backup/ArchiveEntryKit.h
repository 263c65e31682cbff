#pragma once

#include <QString>

// What makes an archive's entry unsafe to unpack, whatever the archive.
namespace ArchiveEntryKit {

// An entry name that could land outside the unpack folder ("/…", "..", a backslash that
// some unpackers take for a separator), or that would plant a backups folder or an
// update request inside the restored data root.
bool isUnsafeEntryName(const QString &name);

} // namespace ArchiveEntryKit
