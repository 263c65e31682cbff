#pragma once

#include <QString>

// Writes a copy to the place the user chose in a save panel, which lies wherever the user
// points (outside the data root as a rule): streamed into a hidden temporary file beside
// the target, so the rename stays within one file system, flushed, and renamed over the
// target only when whole. Any thread.
class SaveTargetWriter {
public:
    // Copies what remains of the open file `source` (`sourcePath` in errors) over `target`.
    // Throws FileError; a failed copy leaves the target as it was and no temporary file.
    static void replaceWithCopy(int source, const QString &sourcePath, const QString &target);
};
