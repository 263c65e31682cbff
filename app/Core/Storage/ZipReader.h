#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/types.h>

// The records of a ZIP archive, read from its open file with pread (never mapped: another
// program may shorten or rewrite the file meanwhile): the central directory with its ZIP64
// records, the local header in front of each entry's data and the data descriptor behind
// it. Only a regular file is opened, without waiting (a named pipe chosen as an archive
// would block the opening thread until some writer came). What the records are worth, and
// which entries to take, is each reader's own; the data itself comes out through
// ZipInflater.
class ZipReader {
public:
    // The archive is not whole, or is of a kind no reader here takes; message() says what
    // in the user's words.
    class FormatError : public ZaveloError {
    public:
        enum class Kind {
            damaged,
            // Split over several files.
            unsupported,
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
    // Sizes and checksum follow the data in a descriptor, as streaming tools write them.
    static constexpr quint16 sizesFollowFlag = 0x0008;
    static constexpr qint64 localHeaderSize = 30;

    struct CentralRecord {
        QByteArray name;
        quint16 madeBy = 0;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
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
    };

    // The fixed part of a local header; the name and the extra field follow it.
    struct LocalHeader {
        qint64 offset = 0;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;
        quint16 nameLength = 0;
        quint16 extraLength = 0;

        qint64 nameStart() const { return offset + localHeaderSize; }
        qint64 dataStart() const { return nameStart() + nameLength + extraLength; }
    };

    struct Descriptor {
        quint32 crc = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;
        // Where the next record starts.
        qint64 end = 0;
    };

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
    quint32 u32At(qint64 offset) const;

    // Every record of the central directory, in its order. Throws FormatError when there is
    // no whole directory, and as read() does.
    QList<CentralRecord> centralDirectory() const;
    // The local header at `offset`; nothing when no local header starts there.
    std::optional<LocalHeader> localHeader(qint64 offset) const;
    // The data descriptor at `offset` (its signature is optional); nothing when it runs past
    // the end of the file.
    std::optional<Descriptor> descriptor(qint64 offset) const;

    // Whether `signature` opens a record that may follow the last entry of a whole archive:
    // the central directory, its end record, their ZIP64 forms or the digital signature.
    static bool isTrailingSignature(quint32 signature);

private:
    QString m_path;
    ReadCheck m_check;
    UniqueFd m_file;
    qint64 m_size = 0;
    timespec m_modified{};
};
