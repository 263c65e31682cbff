#pragma once

#include "Core/Storage/ZipInflater.h"
#include "Core/Storage/ZipReader.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// A flomo export's ZIP archive, read through its open file piece by piece (ZipReader): the
// entries come from its central directory, walked a piece at a time and handed out one by
// one, so memory stays the same whatever their number; nothing is inflated until an
// entry's bytes are asked for. An export whose directory is missing or damaged (a download
// cut short) is read as far as it is whole instead, by walking its local headers from the
// first byte: each entry as its header gives it, the next header right behind its data.
//
// Every read first checks that the file still has the size and modification time it had
// when opened; a file that changed or shrank throws FlomoImportError::archiveChanged().
class ZipArchive {
public:
    struct Entry {
        ZipReader::CentralRecord record;
        QString name; // empty when the stored name is not UTF-8

        bool isFolder() const { return record.name.endsWith('/'); }
        // The size it declares.
        qint64 size() const { return record.size; }
    };

    // What an entry's bytes came out as, and the bytes when they came out whole.
    struct Contents {
        ZipInflater::Outcome outcome = ZipInflater::Outcome::whole;
        QByteArray bytes;

        bool isWhole() const { return outcome == ZipInflater::Outcome::whole; }
    };

    // An export holds its page and one file per picture or recording: the largest
    // accounts stay far below this, and each entry costs the walk little.
    static constexpr quint64 maxEntries = 100000;
    // The walk of local headers stops after this many: an export is read from its directory
    // whenever it has one, and the walk is for what a cut download kept.
    static constexpr int maxWalkedHeaders = 10000;

    // Opens the file and reads its directory through, to choose how its entries are found.
    // Throws FileError when it cannot be opened (a pipe or a device is refused at once) or
    // read, and FlomoImportError for a directory of more than maxEntries entries, entries
    // sharing their data, or a split archive.
    explicit ZipArchive(const QString &path);

    qint64 size() const { return m_zip.size(); }

    // Takes one entry; false when it wants no more.
    using Visit = std::function<bool(const Entry &entry)>;
    // Hands the entries to `visit` in the directory's order, or in the order of the walk.
    // Throws FlomoImportError when the archive changed since it was opened, FileError when
    // it cannot be read, and passes on what `visit` throws.
    void forEachEntry(const Visit &visit) const;

    // The entry's bytes (stored, or inflated from raw DEFLATE) when they come out whole:
    // inflation reaches the stream's end, and length and CRC-32 match the entry's.
    // Throws FlomoImportError when the file changed since it was opened, FileError when it
    // cannot be read.
    Contents contents(const Entry &entry) const;

    // Takes one piece of an entry's bytes; false when it wants no more.
    using Take = ZipInflater::Take;
    // The entry's bytes handed to `take` in order, in pieces of at most `pieceSize` bytes,
    // with no more than that read from the file at a time: memory stays bounded whatever
    // the entry's size. Whether they came out whole, as contents() judges it (already
    // handed-out pieces included). Throws as contents() does, and passes on what `take`
    // throws.
    ZipInflater::Outcome stream(const Entry &entry, qint64 pieceSize, const Take &take) const;

private:
    // Throws FlomoImportError::archiveChanged() once the file no longer has the size and
    // modification time it had when opened.
    void requireUnchanged() const;
    // The central directory when it is whole; nothing when it is missing or damaged.
    std::optional<ZipReader::Directory> wholeDirectory() const;
    void forEachWalkedEntry(const Visit &visit) const;

    ZipReader m_zip;
    std::optional<ZipReader::Directory> m_directory;
};
