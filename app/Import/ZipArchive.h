#pragma once

#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <ctime>
#include <functional>
#include <optional>

// A ZIP archive read through its open file, piece by piece (never mapped: another program
// may shorten or rewrite the file meanwhile). Entries are found by walking the local
// headers from the first byte, as the export tools write them; the central directory is
// consulted only for entries whose local header leaves their sizes and checksum to a data
// descriptor (flag bit 3, as streaming zip tools write). Nothing is inflated until
// contents() is asked for one entry.
//
// Every read first checks that the file still has the size and modification time it had
// when opened; a file that changed or shrank throws FlomoImportError::archiveChanged().
class ZipArchive {
public:
    struct Entry {
        QString name; // empty when the stored name is not UTF-8
        QByteArray undecodedName; // the stored name when it is not UTF-8, else empty
        quint16 method = 0;
        quint16 flags = 0;
        quint32 crc32 = 0;
        qint64 compressedSize = 0;
        qint64 uncompressedSize = 0;
        qint64 dataStart = 0;

        bool isFolder() const { return name.endsWith(QLatin1Char('/')); }
        bool isEncrypted() const { return flags & 0x0001; }
    };

    // Stored and raw DEFLATE: the methods contents() reads.
    static bool isReadableMethod(quint16 method) { return method == 0 || method == 8; }

    static constexpr int maxHeaders = 10000;

    // Opens the file and walks its headers; throws FileError when it cannot be opened or
    // read, FlomoImportError when it changes meanwhile.
    explicit ZipArchive(const QString &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    qint64 size() const { return m_size; }
    // The entries whose data lies within the archive, in archive order.
    const QList<Entry> &entries() const { return m_entries; }
    // Whether the walk stopped at something that is no ZIP record (bytes in front of the
    // first entry, a cut or garbled header, data running past the end) rather than at the
    // central directory or the file's end: entries behind that point are unknown.
    bool isDamaged() const { return m_damaged; }

    // The entry's bytes (stored, or inflated from raw DEFLATE) when they come out whole:
    // inflation reaches the stream's end, and length and CRC-32 match the entry's.
    // Nothing for any other method or damaged data. Throws FlomoImportError when the file
    // changed since it was opened, FileError when it cannot be read.
    std::optional<QByteArray> contents(const Entry &entry) const;

    // Takes one piece of an entry's bytes; false when it wants no more.
    using Take = std::function<bool(QByteArrayView piece)>;
    // The entry's bytes handed to `take` in order, in pieces of at most `pieceSize` bytes,
    // with no more than that read from the file at a time: memory stays bounded whatever
    // the entry's size. True when they came out whole, as contents() judges it; false for
    // damage (already handed-out pieces included), another method, or a taker that
    // stopped. Throws as contents() does, and passes on what `take` throws.
    bool stream(const Entry &entry, qint64 pieceSize, const Take &take) const;

private:
    struct CentralRecord {
        quint32 crc32;
        qint64 compressedSize;
        qint64 uncompressedSize;
    };

    void walk();
    QHash<qint64, CentralRecord> centralDirectory() const;
    // Completes an entry whose sizes follow its data: from the central directory, else by
    // finding the end of its deflate stream and reading the descriptor behind it.
    bool completeFromDescriptor(Entry &entry, const QHash<qint64, CentralRecord> &central, qint64 headerOffset) const;
    std::optional<qint64> deflateStreamLength(qint64 start) const;

    // `length` bytes from `offset`, all of them; throws when the file changed or ends early.
    QByteArray read(qint64 offset, qint64 length) const;
    quint32 u32(qint64 offset) const;

    QString m_path;
    UniqueFd m_file;
    qint64 m_size = 0;
    timespec m_modified{};
    QList<Entry> m_entries;
    bool m_damaged = false;
};
