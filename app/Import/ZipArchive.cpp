#include "Import/ZipArchive.h"

#include "Core/Storage/FileError.h"
#include "Import/MediaReadBudget.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <zlib.h>

namespace {
constexpr quint32 zipLocalSignature = 0x04034B50;
constexpr quint32 zipCentralSignature = 0x02014B50;
constexpr quint32 zipEndSignature = 0x06054B50;
constexpr quint32 zipDescriptorSignature = 0x08074B50;
constexpr qint64 zipLocalHeaderSize = 30;
constexpr qint64 zipCentralHeaderSize = 46;
constexpr qint64 zipEndRecordSize = 22;
constexpr quint16 zipSizesFollowFlag = 0x0008;
constexpr quint16 zipStored = 0;
constexpr quint16 zipDeflated = 8;
// zlib counts in 32-bit units; larger spans are fed in pieces.
constexpr qint64 zipZlibChunk = 1 << 30;

QString zipEntryName(const uchar *bytes, qint64 length)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder.decode(QByteArrayView(bytes, length));
    return decoder.hasError() ? QString() : name;
}

quint32 zipChecksum(const uchar *bytes, qint64 length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (qint64 done = 0; done < length;) {
        const qint64 piece = std::min(length - done, zipZlibChunk);
        crc = crc32(crc, bytes + done, uInt(piece));
        done += piece;
    }
    return quint32(crc);
}

// A raw-DEFLATE stream (no zlib header) that ends itself.
class ZipInflater {
public:
    ZipInflater() { m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~ZipInflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    ZipInflater(const ZipInflater &) = delete;
    ZipInflater &operator=(const ZipInflater &) = delete;

    bool ready() const { return m_ready; }
    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};
} // namespace

ZipArchive::ZipArchive(const QString &path) : m_file(std::make_unique<QFile>(path))
{
    if (!m_file->open(QIODevice::ReadOnly))
        FileError::throwFromErrno(FileError::Kind::readFailed, path, m_file->exists() ? EACCES : ENOENT);
    m_size = m_file->size();
    if (m_size > 0) {
        m_data = m_file->map(0, m_size);
        if (!m_data)
            FileError::throwFromErrno(FileError::Kind::readFailed, path, ENOMEM);
    }
    walk();
}

ZipArchive::~ZipArchive() = default;

quint16 ZipArchive::u16(qint64 offset) const
{
    return quint16(m_data[offset] | (m_data[offset + 1] << 8));
}

quint32 ZipArchive::u32(qint64 offset) const
{
    return quint32(m_data[offset]) | (quint32(m_data[offset + 1]) << 8) | (quint32(m_data[offset + 2]) << 16)
        | (quint32(m_data[offset + 3]) << 24);
}

void ZipArchive::walk()
{
    std::optional<QHash<qint64, CentralRecord>> central;
    qint64 offset = 0;
    for (int examined = 0; examined < maxHeaders && offset + zipLocalHeaderSize <= m_size; ++examined) {
        if (u32(offset) != zipLocalSignature)
            return;
        const qint64 nameLength = u16(offset + 26);
        const qint64 extraLength = u16(offset + 28);
        if (offset + zipLocalHeaderSize + nameLength > m_size)
            return;
        Entry entry;
        entry.flags = u16(offset + 6);
        entry.method = u16(offset + 8);
        entry.crc32 = u32(offset + 14);
        entry.compressedSize = u32(offset + 18);
        entry.uncompressedSize = u32(offset + 22);
        entry.name = zipEntryName(m_data + offset + zipLocalHeaderSize, nameLength);
        entry.dataStart = offset + zipLocalHeaderSize + nameLength + extraLength;
        if (entry.flags & zipSizesFollowFlag) {
            if (!central)
                central = centralDirectory();
            if (!completeFromDescriptor(entry, *central, offset))
                return;
        }
        if (entry.dataStart + entry.compressedSize > m_size)
            return;
        m_entries.append(entry);
        offset = entry.dataStart + entry.compressedSize;
        if (entry.flags & zipSizesFollowFlag) {
            // Step over the descriptor: its signature is optional, then three numbers.
            if (offset + 4 <= m_size && u32(offset) == zipDescriptorSignature)
                offset += 4;
            offset += 12;
        }
    }
}

QHash<qint64, ZipArchive::CentralRecord> ZipArchive::centralDirectory() const
{
    QHash<qint64, CentralRecord> records;
    const qint64 lowest = std::max<qint64>(0, m_size - zipEndRecordSize - 0xFFFF);
    qint64 end = m_size - zipEndRecordSize;
    while (end >= lowest && u32(end) != zipEndSignature)
        --end;
    if (end < lowest)
        return records;
    const int count = u16(end + 10);
    qint64 offset = u32(end + 16);
    for (int i = 0; i < count && offset + zipCentralHeaderSize <= end; ++i) {
        if (u32(offset) != zipCentralSignature)
            break;
        records.insert(u32(offset + 42), CentralRecord{u32(offset + 16), u32(offset + 20), u32(offset + 24)});
        offset += zipCentralHeaderSize + u16(offset + 28) + u16(offset + 30) + u16(offset + 32);
    }
    return records;
}

bool ZipArchive::completeFromDescriptor(Entry &entry, const QHash<qint64, CentralRecord> &central,
                                        qint64 headerOffset) const
{
    if (const auto found = central.constFind(headerOffset); found != central.constEnd()) {
        entry.crc32 = found->crc32;
        entry.compressedSize = found->compressedSize;
        entry.uncompressedSize = found->uncompressedSize;
        return true;
    }
    // A stored entry gives no sign where its data ends.
    if (entry.method != zipDeflated)
        return false;
    const std::optional<qint64> length = deflateStreamLength(entry.dataStart);
    if (!length)
        return false;
    qint64 descriptor = entry.dataStart + *length;
    if (descriptor + 4 <= m_size && u32(descriptor) == zipDescriptorSignature)
        descriptor += 4;
    if (descriptor + 12 > m_size || u32(descriptor + 4) != quint32(*length))
        return false;
    entry.crc32 = u32(descriptor);
    entry.compressedSize = *length;
    entry.uncompressedSize = u32(descriptor + 8);
    return true;
}

std::optional<qint64> ZipArchive::deflateStreamLength(qint64 start) const
{
    ZipInflater inflater;
    if (!inflater.ready())
        return std::nullopt;
    z_stream &stream = inflater.stream();
    QByteArray scratch(64 * 1024, Qt::Uninitialized);
    qint64 consumed = 0;
    while (true) {
        if (stream.avail_in == 0) {
            const qint64 piece = std::min(m_size - start - consumed, zipZlibChunk);
            if (piece <= 0)
                return std::nullopt;
            stream.next_in = const_cast<Bytef *>(m_data + start + consumed);
            stream.avail_in = uInt(piece);
            consumed += piece;
        }
        stream.next_out = reinterpret_cast<Bytef *>(scratch.data());
        stream.avail_out = uInt(scratch.size());
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            return consumed - stream.avail_in;
        // Past the size any entry may have, the search is not worth its time.
        if (status != Z_OK || qint64(stream.total_out) > MediaReadBudget::Limits{}.perFile)
            return std::nullopt;
    }
}

std::optional<QByteArray> ZipArchive::contents(const Entry &entry) const
{
    std::optional<QByteArray> bytes;
    if (entry.method == zipStored && entry.compressedSize == entry.uncompressedSize)
        bytes = QByteArray(reinterpret_cast<const char *>(m_data + entry.dataStart), entry.compressedSize);
    else if (entry.method == zipDeflated)
        bytes = inflate(entry);
    if (!bytes || bytes->size() != entry.uncompressedSize
        || zipChecksum(reinterpret_cast<const uchar *>(bytes->constData()), bytes->size()) != entry.crc32)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ZipArchive::inflate(const Entry &entry) const
{
    if (entry.compressedSize == 0)
        return std::nullopt;
    ZipInflater inflater;
    if (!inflater.ready())
        return std::nullopt;
    z_stream &stream = inflater.stream();
    // The buffer grows as output arrives, never past the declared size: a header that
    // claims gigabytes costs nothing until the data delivers them.
    QByteArray output(std::min<qint64>(entry.uncompressedSize, 1 << 20), Qt::Uninitialized);
    qint64 produced = 0;
    qint64 fed = 0;
    while (true) {
        if (stream.avail_in == 0 && fed < entry.compressedSize) {
            const qint64 piece = std::min(entry.compressedSize - fed, zipZlibChunk);
            stream.next_in = const_cast<Bytef *>(m_data + entry.dataStart + fed);
            stream.avail_in = uInt(piece);
            fed += piece;
        }
        if (produced == output.size()) {
            if (output.size() >= entry.uncompressedSize) {
                // Full: only the stream's end may follow. One spare byte tells.
                char spare = 0;
                stream.next_out = reinterpret_cast<Bytef *>(&spare);
                stream.avail_out = 1;
                const int status = ::inflate(&stream, Z_NO_FLUSH);
                if (status == Z_STREAM_END && stream.avail_out == 1)
                    return output;
                return std::nullopt;
            }
            output.resize(std::min<qint64>(entry.uncompressedSize, output.size() * 2));
        }
        const qint64 room = std::min(output.size() - produced, zipZlibChunk);
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + produced);
        stream.avail_out = uInt(room);
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (status == Z_STREAM_END) {
            output.truncate(produced);
            return output;
        }
        if (status != Z_OK)
            return std::nullopt;
    }
}
