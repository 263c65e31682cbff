/*
 * Builds a ZIP archive byte by byte. The builder calls only collect entries, aliases and settings;
 * writeTo() then lays out local headers and data in one LittleEndianWriter and the directory
 * records in a second, joins the two, adds the end records and writes the result to disk. Offsets
 * count holes as well as bytes, so headers can name places far into a sparse file. Call order
 * matters for hole(), which applies to the next entry added, and for the entries themselves, whose
 * positions alias() refers to.
 */
#include "support/ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <zlib.h>

namespace {

quint32 crc32Of(const QByteArray &data)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Raw DEFLATE, as ZIP entries hold it.
QByteArray deflateRaw(const QByteArray &data)
{
    // Zeroed, so that zlib finds null allocator fields and uses its own allocator.
    z_stream stream{};
    // Negative window bits leave out the zlib header and trailer; the ZIP headers carry the
    // checksum instead.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot deflate the ZIP fixture");
    // deflateBound() is the most one finishing call can need, so a single deflate() must reach
    // Z_STREAM_END.
    QByteArray output(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    const int status = deflate(&stream, Z_FINISH);
    output.resize(qsizetype(stream.total_out));
    // Freed before the status is looked at, so the throw below leaks no zlib state.
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("cannot deflate the ZIP fixture");
    return output;
}

// Little-endian records laid out from a start offset; a hole moves the offset on without
// bytes, and each run of bytes is written where it lies.
class LittleEndianWriter {
public:
    // Low byte first, and bits above the 16th are dropped: 0x0800 is appended as 00 08.
    void u16(quint32 value)
    {
        m_bytes.append(char(value & 0xFF));
        m_bytes.append(char((value >> 8) & 0xFF));
    }
    void u32(quint32 value)
    {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    void u64(quint64 value)
    {
        u32(quint32(value & 0xFFFFFFFF));
        u32(quint32(value >> 32));
    }
    void bytes(const QByteArray &data) { m_bytes.append(data); }
    void hole(qint64 length)
    {
        if (length == 0)
            return;
        // Closes the current run and starts the next one behind the gap. offset() needs the old
        // bytes, so they are cleared last: 100 bytes from 0 and a hole of 50 make the next run
        // start at 150.
        m_runs.append({m_start, m_bytes});
        m_start = offset() + length;
        m_bytes.clear();
    }
    qint64 offset() const { return m_start + m_bytes.size(); }
    // Only the bytes since the last hole. That is the whole content for the directory writer,
    // which gets no holes.
    const QByteArray &data() const { return m_bytes; }

    void writeTo(QFile &file) const
    {
        // The run still being filled is not in m_runs yet, so it is joined on here. Seeking past
        // the end before writing is what leaves the gaps.
        for (const Run &run : m_runs + QList<Run>{{m_start, m_bytes}}) {
            if (!file.seek(run.start) || file.write(run.bytes) != run.bytes.size())
                throw std::runtime_error("cannot write the ZIP fixture");
        }
    }

private:
    struct Run {
        qint64 start;
        QByteArray bytes;
    };
    QList<Run> m_runs;
    qint64 m_start = 0;
    QByteArray m_bytes;
};

// A fixed time and date, so the headers do not depend on the clock. DOS dates count years from
// 1980: 2024 is stored as 44.
constexpr quint32 dosTime = 9u << 11 | 30u << 5;             // 09:30:00
constexpr quint32 dosDate = (2024u - 1980u) << 9 | 3u << 5 | 5u; // 2024-03-05
constexpr quint32 utf8NamesFlag = 0x0800;
// In a 32-bit field this means "look in the ZIP64 field", so a real offset of this very value
// needs the wide form too.
constexpr quint32 full32 = 0xFFFFFFFF;
// The fixed part of a directory record, without name and extra field: the least a record can take.
constexpr quint64 centralHeaderSize = 46;

} // namespace

ZipFixture &ZipFixture::add(Entry entry)
{
    // The first entry added after hole() takes the whole pending gap; alias() leaves it pending.
    entry.holeBefore = m_pendingHole;
    m_pendingHole = 0;
    m_entries.append(std::move(entry));
    return *this;
}

ZipFixture &ZipFixture::file(const QString &name, const QByteArray &content, quint32 mode)
{
    return add({name.toUtf8(), content, crc32Of(content), quint32(content.size()), 0, mode});
}

ZipFixture &ZipFixture::deflated(const QString &name, const QByteArray &content, std::optional<quint32> declaredSize)
{
    // Only the declared size can be wrong: the compressed size comes from the stored data, the
    // checksum from the content.
    return add({name.toUtf8(), deflateRaw(content), crc32Of(content), declaredSize.value_or(quint32(content.size())), 8,
                0100644});
}

ZipFixture &ZipFixture::folder(const QString &name)
{
    // The slash at the end is what marks a folder in a ZIP: "a" becomes "a/".
    return file(name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/'), {}, 040755);
}

ZipFixture &ZipFixture::symbolicLink(const QString &name, const QString &target)
{
    // A link is stored as an entry whose content is the target path; the mode's type bits make it
    // a link.
    return file(name, target.toUtf8(), 0120777);
}

ZipFixture &ZipFixture::manifest(const QByteArray &json)
{
    return file(QStringLiteral("ZaveloBackupManifest.json"), json);
}

ZipFixture &ZipFixture::rawName(const QByteArray &name, const QByteArray &content)
{
    // The name skips the UTF-8 conversion, yet writeTo() still sets the UTF-8 flag on it.
    return add({name, content, crc32Of(content), quint32(content.size()), 0, 0100644});
}

ZipFixture &ZipFixture::dosEntry(const QString &name, const QByteArray &content, quint32 attributes)
{
    Entry entry{name.toUtf8(), content, crc32Of(content), quint32(content.size()), 0, 0};
    entry.dosAttributes = attributes;
    return add(std::move(entry));
}

ZipFixture &ZipFixture::alias(const QString &name, int index)
{
    // The index is looked up in writeTo(), so the entry may also be added after this call.
    m_aliases.append({name.toUtf8(), index});
    return *this;
}

ZipFixture &ZipFixture::comment(const QByteArray &text)
{
    m_comment = text;
    return *this;
}

ZipFixture &ZipFixture::zip64()
{
    m_zip64 = true;
    return *this;
}

ZipFixture &ZipFixture::hole(qint64 bytes)
{
    m_pendingHole += bytes;
    return *this;
}

ZipFixture &ZipFixture::claimingEntries(quint64 count)
{
    m_claimedEntries = count;
    return *this;
}

void ZipFixture::writeTo(const QString &path) const
{
    LittleEndianWriter archive;
    LittleEndianWriter directory;
    QList<qint64> offsets;
    // The directory record of `entry`, under `name`, for the local header at `offset`.
    const auto record = [&](const Entry &entry, const QByteArray &name, qint64 offset) {
        // The same test as for the local header below, so both records of an entry take the same
        // form.
        const bool wide = m_zip64 || offset >= qint64(full32);
        const auto compressed = quint32(entry.data.size());
        directory.u32(0x02014b50);
        // Made on Unix, or on DOS (host 0).
        directory.u16((entry.dosAttributes ? 0u : 3u << 8) | (wide ? 45u : 30u));
        directory.u16(wide ? 45 : 20);
        directory.u16(utf8NamesFlag);
        directory.u16(entry.method);
        directory.u16(dosTime);
        directory.u16(dosDate);
        directory.u32(entry.crc);
        directory.u32(wide ? full32 : compressed);
        directory.u32(wide ? full32 : entry.size);
        directory.u16(quint32(name.size()));
        // 28 = 2 bytes of id, 2 of length and three 8-byte values.
        directory.u16(wide ? 28 : 0);
        directory.u16(0);
        directory.u16(0);
        directory.u16(0);
        // Unix modes sit in the upper half: 0100644 becomes 0x81A40000.
        directory.u32(entry.dosAttributes.value_or(entry.mode << 16));
        directory.u32(wide ? full32 : quint32(offset));
        directory.bytes(name);
        if (wide) {
            directory.u16(0x0001);
            directory.u16(24);
            // The full size comes before the compressed one here, the reverse of the 32-bit fields
            // above.
            directory.u64(entry.size);
            directory.u64(compressed);
            directory.u64(quint64(offset));
        }
    };
    for (const Entry &entry : m_entries) {
        // Before the offset is taken, so that it names the header and not the gap.
        archive.hole(entry.holeBefore);
        const qint64 offset = archive.offset();
        offsets.append(offset);
        const bool wide = m_zip64 || offset >= qint64(full32);
        const auto compressed = quint32(entry.data.size());
        archive.u32(0x04034b50);
        archive.u16(wide ? 45 : 20);
        archive.u16(utf8NamesFlag);
        archive.u16(entry.method);
        archive.u16(dosTime);
        archive.u16(dosDate);
        archive.u32(entry.crc);
        archive.u32(wide ? full32 : compressed);
        archive.u32(wide ? full32 : entry.size);
        archive.u16(quint32(entry.name.size()));
        // 20 = 4 + 16: a local header holds no offset of its own.
        archive.u16(wide ? 20 : 0);
        archive.bytes(entry.name);
        if (wide) {
            archive.u16(0x0001);
            archive.u16(16);
            archive.u64(entry.size);
            archive.u64(compressed);
        }
        archive.bytes(entry.data);
        record(entry, entry.name, offset);
    }
    for (const Alias &alias : m_aliases)
        record(m_entries.at(alias.index), alias.name, offsets.at(alias.index));
    archive.hole(m_pendingHole);
    const qint64 directoryOffset = archive.offset();
    const quint64 entries = m_claimedEntries.value_or(quint64(m_entries.size() + m_aliases.size()));
    archive.bytes(directory.data());
    // Claiming 100000 entries asks for 4600000 bytes, less those already there. A claim below the
    // real count gives a negative number, which becomes no padding.
    archive.hole(std::max<qint64>(0, qint64(entries * centralHeaderSize) - directory.data().size()));
    // Measured by offsets, so the padding counts as part of the directory.
    const qint64 directorySize = archive.offset() - directoryOffset;
    // 0xFFFF is itself the ZIP64 marker, so 65534 entries still fit the plain record and 65535 do
    // not.
    const bool wideEnd = m_zip64 || entries >= 0xFFFF || directoryOffset >= qint64(full32);
    if (wideEnd) {
        const qint64 recordOffset = archive.offset();
        archive.u32(0x06064b50);
        // The length of the rest of this record, without the signature and this field: 2 + 2 + 4 +
        // 4 + 4 * 8.
        archive.u64(44);
        archive.u16(3u << 8 | 45u);
        archive.u16(45);
        archive.u32(0);
        archive.u32(0);
        archive.u64(entries);
        archive.u64(entries);
        archive.u64(quint64(directorySize));
        archive.u64(quint64(directoryOffset));
        archive.u32(0x07064b50);
        archive.u32(0);
        // The locator leads readers back from the end of the file to the ZIP64 record.
        archive.u64(quint64(recordOffset));
        archive.u32(1);
    }
    archive.u32(0x06054b50);
    archive.u16(0);
    archive.u16(0);
    archive.u16(wideEnd ? 0xFFFF : quint32(entries));
    archive.u16(wideEnd ? 0xFFFF : quint32(entries));
    archive.u32(wideEnd ? full32 : quint32(directorySize));
    archive.u32(wideEnd ? full32 : quint32(directoryOffset));
    archive.u16(quint32(m_comment.size()));
    archive.bytes(m_comment);

    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the ZIP fixture");
    archive.writeTo(file);
}
