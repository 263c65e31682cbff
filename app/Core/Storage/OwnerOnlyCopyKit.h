#pragma once

#include "Core/Storage/RootFiles.h"

#include <QString>

// Copies that only their owner may read or write, for a copy that may hold a secret the
// user once typed (a settings file kept aside because it does not decode). The copy is
// made with mode 0600 from its creation on, never through a link and never over another
// file, in the folder the gate opened for the change; the source is read as the gate
// reads. It is written in place, not renamed into place: a copy cut short by a crash is a
// shorter copy of the same file, never a file of another content.
namespace OwnerOnlyCopyKit {

// Copies `from` to the new file `to`; false, copying nothing, when `to` exists. Throws
// FileError; nothing is left at `to` then.
bool copyIfFree(const RootFiles &files, const QString &from, const QString &to);

} // namespace OwnerOnlyCopyKit
