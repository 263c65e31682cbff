#pragma once

#include "Core/Storage/ZipInflater.h"
#include "Core/Storage/ZipReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// A flomo export's ZIP archive, read through its open file piece by piece (ZipReader).
// Entries are found by walking the local headers from the first byte, as the export tools
// write them; the central directory is consulted only for entries whose local header leaves
// their sizes and checksum to a data descriptor (flag bit 3, as streaming zip tools write).
// Nothing is inflated until contents() is asked for one entry.
//
// Every read first checks that the file still has the size and modification time it had
// when opened; a file that changed or shrank throws FlomoImportError::archiveChanged().
class ZipArchive {
public:
    struct Entry {
        QString name; // empty when the stored name is not UTF-8
        QByteArray undecodedName; // the stored name when it is not UTF-8, else empty
        quint16 flags = 0;
        // Where its data lies, its method, and what it must come out as.
        ZipInflater::Range data;

        bool isFolder() const { return name.endsWith(QLatin1Char('/')); }
        bool isEncrypted() const { return (flags & ZipReader::encryptedFlag) != 0; }
    };

    // Stored and raw DEFLATE: the methods contents() reads.
    static bool isReadableMethod(quint16 method) { return ZipInflater::canRead(method); }

    static constexpr int maxHeaders = 10000;

    // Opens the file and walks its headers; throws FileError when it cannot be opened (a
    // pipe or a device is refused at once) or read, FlomoImportError when it changes
    // meanwhile.
    explicit ZipArchive(const QString &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    qint64 size() const { return m_zip.size(); }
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
    using Take = ZipInflater::Take;
    // The entry's bytes handed to `take` in order, in pieces of at most `pieceSize` bytes,
    // with no more than that read from the file at a time: memory stays bounded whatever
    // the entry's size. True when they came out whole, as contents() judges it; false for
    // damage (already handed-out pieces included), another method, or a taker that
    // stopped. Throws as contents() does, and passes on what `take` throws.
    bool stream(const Entry &entry, qint64 pieceSize, const Take &take) const;

private:
    void walk();
    // The central directory's records by the offset of their local headers; none when the
    // archive holds no whole directory.
    QHash<qint64, ZipReader::CentralRecord> centralDirectory() const;
    // Completes an entry whose sizes follow its data: from the central directory, else by
    // finding the end of its deflate stream and reading the descriptor behind it.
    bool completeFromDescriptor(Entry &entry, const QHash<qint64, ZipReader::CentralRecord> &central,
                                qint64 headerOffset) const;
    // Throws FlomoImportError::archiveChanged() once the file no longer has the size and
    // modification time it had when opened.
    void requireUnchanged() const;

    ZipReader m_zip;
    QList<Entry> m_entries;
    bool m_damaged = false;
};
