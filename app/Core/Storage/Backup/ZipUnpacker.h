#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QString>

// Unpacks a ZIP archive into a folder itself, rather than through unzip, so that what the
// archive says of its sizes is never taken on trust: every byte is counted as it is
// written, no entry may grow past the size it declares (whose sum the callers checked
// against the room there is), and the whole may not pass `maxBytes`. Only plain files and
// folders come out: names that could land outside the folder, links and other special
// entries, encrypted entries and methods other than stored and deflate are refused, as
// is data that does not match its checksum. Files keep their permission bits (without
// set-id bits) and modification time. Reads the central directory, so archives of any
// size and entry count (ZIP64) are read.
//
// What was unpacked before a refusal stays in the folder: the caller discards it.
class ZipUnpacker {
public:
    class Refusal : public ZaveloError {
    public:
        enum class Kind {
            // More than `maxBytes` would have been written.
            exceedsLimit,
            // An entry inflated to another size than it declares.
            sizeMismatch,
            // A name that could land outside the folder, a link or another special entry.
            unsafeEntry,
            // Encrypted, split over several files, or another compression method.
            unsupported,
            // Not a whole archive, or data that does not match its checksum.
            damaged,
        };

        Refusal(Kind kind, QString message);
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    // Unpacks into `folder` (an existing folder) and returns the bytes written. Throws
    // Refusal, FileError when the archive cannot be read or a file cannot be written, and
    // CancellationError (CancellationError::isRequested(), checked between entries and
    // while one is written).
    static qint64 unpack(const QString &archivePath, const QString &folder, qint64 maxBytes);
};
