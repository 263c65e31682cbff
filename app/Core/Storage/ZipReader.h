#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/types.h>

// The records of a ZIP archive, read from its open file with pread (never mapped: another
// program may shorten or rewrite the file meanwhile): the end records with their ZIP64
// forms, the central directory, walked in pieces so that memory stays the same whatever
// the number of entries, and the local header in front of each entry's data. Whatever
// reads an archive, a directory whose entries share bytes, that holds more records than its
// end record counts, or whose place an end record in the comment makes ambiguous is refused.
// Only a regular file is opened, without waiting (a named pipe chosen as an archive would
// block the opening thread until some writer came). What the records are worth, and which
// entries to take, is each reader's own; the data itself comes out through ZipInflater.
class ZipReader {
public:
    // The archive is not whole, is of a kind no reader here takes, or holds more entries
    // than its reader allows; message() says what in the user's words.
    class FormatError : public ZaveloError {
    public:
        enum class Kind {
            damaged,
            // Split over several files.
            unsupported,
            tooManyEntries,
            // Whole, but two entries share bytes: the same data would unpack more than once.
            overlapping,
        };

        FormatError(Kind kind, QString message);
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    // Asked before every read, and again when the file ends before a read does: it throws to
    // stop the reading, for a file that must not change while it is read.
    using ReadCheck = std::function<void()>;

    static constexpr quint16 storedMethod = 0;
    static constexpr quint16 deflateMethod = 8;
    static constexpr quint16 encryptedFlag = 0x0001;

    struct CentralRecord {
        QByteArray name;
        quint16 madeBy = 0;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        // From the ZIP64 field where the 32-bit fields are full.
        qint64 compressedSize = 0;
        qint64 size = 0;
        qint64 localOffset = 0;
        quint32 externalAttributes = 0;
        // The extended timestamp when the entry has one, else the DOS time as local time;
        // invalid when neither holds a valid time.
        QDateTime modified;

        bool isEncrypted() const { return (flags & encryptedFlag) != 0; }
        bool isFromUnix() const { return (madeBy >> 8) == 3; }
        // The file type and permission bits of an entry made on Unix, else 0.
        mode_t unixMode() const { return isFromUnix() ? mode_t(externalAttributes >> 16) : 0; }
        bool hasDosFolderAttribute() const { return !isFromUnix() && (externalAttributes & 0x10) != 0; }
        // The name as the user's texts show it: bytes that are not UTF-8 as U+FFFD, a NUL as
        // "\0" and other control characters as "\xNN" (never cut short or breaking a line),
        // and a very long name shortened in its middle.
        QString shownName() const;
    };

    // An entry as its local header gives it, and where its data starts.
    struct LocalRecord {
        // The name, flags, method, checksum and 32-bit sizes of the header, at its offset.
        CentralRecord record;
        qint64 dataStart = 0;
    };

    // Where the central directory lies and how many records it holds.
    struct Directory {
        qint64 offset = 0;
        qint64 size = 0;
        quint64 entries = 0;
    };

    // Takes one record of the central directory; false when it wants no more.
    using Visit = std::function<bool(const CentralRecord &record)>;

    // Opens the regular file at `path`; throws FileError when it cannot be opened or is no
    // regular file.
    explicit ZipReader(const QString &path, ReadCheck check = {});

    const QString &path() const { return m_path; }
    int fd() const { return m_file.get(); }
    // Size and modification time when it was opened.
    qint64 size() const { return m_size; }
    const timespec &modified() const { return m_modified; }

    // `length` bytes from `offset`, all of them. Throws FormatError (damaged) for a range
    // past the end of the file or a file that ends early, FileError when it cannot be read,
    // and what the read check throws.
    QByteArray read(qint64 offset, qint64 length) const;

    // The central directory the end records place. Throws FormatError: damaged when there
    // is no whole directory or when the archive's comment holds a second end record (which
    // of the two is the archive's own cannot be told), unsupported for a split archive, and
    // tooManyEntries, before any record is read, when it declares more than `maxEntries`
    // records.
    Directory directory(quint64 maxEntries) const;
    // Hands the records of `directory` to `visit` in their order, reading the directory in
    // pieces. Throws FormatError: damaged at a record that is not whole, as read() does, and
    // once every record was visited, when more follow than the end record counts;
    // overlapping, before it is visited, at a record whose local header or data shares
    // bytes with an earlier one's. Passes on what `visit` throws.
    void forEachRecord(const Directory &directory, const Visit &visit) const;
    // Where the record's data starts, behind its local header; nothing when no local header
    // starts where the record says or its data would run past the end of the file.
    std::optional<qint64> dataStart(const CentralRecord &record) const;
    // The entry whose local header starts at `offset`, for an archive whose directory is
    // missing; nothing when no local header starts there or its name runs past the end of
    // the file. Its data may: the caller checks.
    std::optional<LocalRecord> localRecord(qint64 offset) const;

    // A size as the user's texts give it: in whole TB, GB, MB or KB where it is one ("4 GB"),
    // else in bytes.
    static QString sizeText(qint64 bytes);

private:
    QString m_path;
    ReadCheck m_check;
    UniqueFd m_file;
    qint64 m_size = 0;
    timespec m_modified{};
};
