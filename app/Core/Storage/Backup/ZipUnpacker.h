#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QString>
#include <limits>
#include <optional>

// Unpacks a ZIP archive into a folder itself, rather than through unzip, so that what the
// archive says of its sizes is never taken on trust: every byte is counted as it is
// written, no entry may grow past the size it declares (whose sum the callers checked
// against the room there is), and the whole may not pass the byte limit, nor the sizes
// declared the bound of the archive's kind. Only plain files and folders come out: names
// that could land outside the folder, links and other special entries, folders holding
// data, encrypted entries and methods other than stored and deflate are refused, as is
// data that does not match its checksum or shares bytes with another entry's, and a second
// entry at a place one already took.
// Files keep their permission bits (without set-id bits) and modification time; folders
// listed keep theirs with full access for the owner, folders on the way that the archive
// does not list get the usual mode of a new folder. Reads the central directory with its
// ZIP64 records, entry by entry, so memory stays the same whatever the number of entries;
// the caller bounds that number.
//
// What was unpacked before a refusal stays in the folder: the caller discards it.
class ZipUnpacker {
public:
    class Refusal : public ZaveloError {
    public:
        enum class Kind {
            // More than the byte limit would have been written.
            exceedsLimit,
            // The entries declare more than an archive of the caller's kind may unpack to.
            tooLarge,
            // More entries than the entry limit.
            tooManyEntries,
            // An entry inflated to another size than it declares.
            sizeMismatch,
            // A name that could land outside the folder, a link or another special entry.
            unsafeEntry,
            // A name the file system cannot hold: too long, or too deep.
            unwritableName,
            // Encrypted, split over several files, or another compression method.
            unsupported,
            // Not a whole archive, data that does not match its checksum, entries sharing
            // their data, a folder holding data, or two entries at one place.
            damaged,
        };

        Refusal(Kind kind, QString message);
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    struct Limits {
        // The most all files together may unpack to.
        qint64 bytes = 0;
        // The most entries the archive may hold; more are refused before anything is written.
        quint64 entries = 0;
        // The most an archive of the caller's kind may unpack to, whatever the room: the
        // entry whose declared size takes the sizes declared so far past it is refused
        // before it is written (none comes out larger than it declares).
        qint64 archiveBytes = std::numeric_limits<qint64>::max();
    };

    // What an archive's directory declares, for a caller that refuses an archive in its own
    // words before a byte of it is written.
    struct Survey {
        // The first entry whose name could land outside the folder or that would plant a
        // backups or update folder, as the user's texts show it.
        std::optional<QString> unsafeName;
        // The first symbolic link, likewise.
        std::optional<QString> link;
        // The sizes the entries declare, together.
        qint64 declaredBytes = 0;
    };

    // Walks the archive's directory record by record, memory flat in their number. Throws
    // Refusal (tooManyEntries before the walk, tooLarge at the entry whose declared size
    // takes the sum past `archiveBytes`, damaged, unsupported), FileError when the archive
    // cannot be read, and CancellationError between records.
    static Survey survey(const QString &archivePath, quint64 maxEntries,
                         qint64 archiveBytes = std::numeric_limits<qint64>::max());

    // Refuses (Refusal, tooManyEntries) an archive whose end record declares more than
    // `maxEntries` entries, reading nothing else: for a caller that would hand the archive
    // to a tool walking every entry first. Any other fault is left to the unpacking to
    // find. Throws FileError when the archive cannot be read.
    static void requireEntriesWithin(const QString &archivePath, quint64 maxEntries);

    // Unpacks into `folder` (an existing folder) and returns the bytes written. Throws
    // Refusal, FileError when the archive cannot be read or a file cannot be written, and
    // CancellationError (CancellationError::isRequested(), checked between entries and
    // while one is written).
    static qint64 unpack(const QString &archivePath, const QString &folder, const Limits &limits);
};
