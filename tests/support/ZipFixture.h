#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Writes a ZIP archive by hand (Unix modes, stored or deflated entries), so tests can craft
// archives that zip would never make: absolute or ".." names, backslashes, symbolic links,
// entries whose header lies about their size, entries sharing their data, archives in ZIP64
// form, past 4 GiB (written sparse), declaring more or fewer entries than they hold, or
// with a comment.
class ZipFixture {
public:
    ZipFixture &file(const QString &name, const QByteArray &content, quint32 mode = 0100644);
    // A deflated entry; its headers declare `declaredSize` instead of the content's size
    // when one is given (with the content's true checksum, so an integrity test passes).
    ZipFixture &deflated(const QString &name, const QByteArray &content, std::optional<quint32> declaredSize = {});
    ZipFixture &folder(const QString &name);
    ZipFixture &symbolicLink(const QString &name, const QString &target);
    // "ZaveloBackupManifest.json" with the given JSON.
    ZipFixture &manifest(const QByteArray &json);
    // An entry under a name given as raw bytes (a NUL, bytes that are not UTF-8).
    ZipFixture &rawName(const QByteArray &name, const QByteArray &content);
    // A stored entry made on DOS or Windows, with those file attributes (0x10: a folder).
    ZipFixture &dosEntry(const QString &name, const QByteArray &content, quint32 attributes);
    // A further directory record, under `name`, for the local header and data of the entry
    // added `index`-th (from 0): two entries that unpack the same bytes.
    ZipFixture &alias(const QString &name, int index);

    // Every entry in ZIP64 form, as Python's force_zip64 and other tools write large files:
    // the 32-bit sizes and offsets full and the real ones in the ZIP64 extra field, in the
    // local headers and the directory, with the ZIP64 end records. Entries past 4 GiB get
    // that form anyway.
    ZipFixture &zip64();
    // `bytes` of unused space before the next entry (or the directory), left as a hole in
    // the file, so an archive can lie past 4 GiB while only its records take disk space.
    ZipFixture &hole(qint64 bytes);
    // The end records declare `count` entries, and the directory is padded (with a hole) to
    // the size that many records would take at least: for readers that must refuse the
    // count before they read a record.
    ZipFixture &claimingEntries(quint64 count);
    // The archive's comment, behind the end record.
    ZipFixture &comment(const QByteArray &text);

    void writeTo(const QString &path) const;

private:
    struct Entry {
        QByteArray name;
        // As stored: deflated for a deflated entry.
        QByteArray data;
        quint32 crc;
        quint32 size;
        quint16 method;
        quint32 mode;
        // Unused bytes in front of its local header.
        qint64 holeBefore = 0;
        // Made on DOS with these attributes rather than on Unix with `mode`.
        std::optional<quint32> dosAttributes{};
    };
    struct Alias {
        QByteArray name;
        int index;
    };
    ZipFixture &add(Entry entry);

    QList<Entry> m_entries;
    bool m_zip64 = false;
    qint64 m_pendingHole = 0;
    std::optional<quint64> m_claimedEntries;
    QList<Alias> m_aliases;
    QByteArray m_comment;
};
