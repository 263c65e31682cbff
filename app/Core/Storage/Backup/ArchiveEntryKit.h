#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Reads what unzip's listings say about an archive's entries before anything is unpacked.
namespace ArchiveEntryKit {

// The non-empty lines of a tool's output.
QStringList lines(const QString &output);

// An entry name that could land outside the unpack folder ("/…", "..", a backslash that
// some unpackers take for a separator), or that would plant a backups folder or an
// update request inside the restored data root.
bool isUnsafeEntryName(const QString &name);

// A line of the long listing ("unzip -Z -l") that describes a symbolic link: its Unix
// permission string begins with "l". Header and summary lines never do.
bool isSymbolicLinkLine(const QString &line);

// The total unpacked size the long listing's summary line states ("3 files, 11 bytes
// uncompressed, …"); nothing when the listing has no such line.
std::optional<qint64> uncompressedTotal(const QStringList &longListingLines);

} // namespace ArchiveEntryKit
