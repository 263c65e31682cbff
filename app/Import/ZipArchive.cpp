#include "Import/ZipArchive.h"

#include "Core/Storage/FileError.h"
#include "Import/FlomoImportError.h"
#include "Import/MediaReadBudget.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
// Compressed data is read from the file in pieces of this size.
constexpr qint64 zipReadPiece = 1 << 20;

QString zipEntryName(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder.decode(bytes);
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

quint16 zipU16(const QByteArray &bytes, qint64 at)
{
    return quint16(uchar(bytes[at]) | (uchar(bytes[at + 1]) << 8));
}

quint32 zipU32(const QByteArray &bytes, qint64 at)
{
    return quint32(uchar(bytes[at])) | (quint32(uchar(bytes[at + 1])) << 8) | (quint32(uchar(bytes[at + 2])) << 16)
        | (quint32(uchar(bytes[at + 3])) << 24);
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

ZipArchive::ZipArchive(const QString &path)
    : m_path(path), m_file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
    if (!m_file.isValid())
        FileError::throwFromErrno(FileError::Kind::readFailed, path);
    struct stat status {};
    if (::fstat(m_file.get(), &status) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, path);
    if (!S_ISREG(status.st_mode))
        FileError::throwFromErrno(FileError::Kind::readFailed, path, EISDIR);
    m_size = status.st_size;
    m_modified = status.st_mtim;
    walk();
}

ZipArchive::~ZipArchive() = default;

QByteArray ZipArchive::read(qint64 offset, qint64 length) const
{
    struct stat status {};
    if (::fstat(m_file.get(), &status) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, m_path);
    if (status.st_size != m_size || status.st_mtim.tv_sec != m_modified.tv_sec
        || status.st_mtim.tv_nsec != m_modified.tv_nsec)
        throw FlomoImportError::archiveChanged();
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t count = ::pread(m_file.get(), bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            FileError::throwFromErrno(FileError::Kind::readFailed, m_path);
        // Shorter than when it was opened: cut while being read.
        if (count == 0)
            throw FlomoImportError::archiveChanged();
        done += count;
    }
    return bytes;
}

quint32 ZipArchive::u32(qint64 offset) const
{
    return zipU32(read(offset, 4), 0);
}

void ZipArchive::walk()
{
    std::optional<QHash<qint64, CentralRecord>> central;
    qint64 offset = 0;
    for (int examined = 0; examined < maxHeaders && offset + zipLocalHeaderSize <= m_size; ++examined) {
        const QByteArray header = read(offset, zipLocalHeaderSize);
        if (zipU32(header, 0) != zipLocalSignature)
            return;
        const qint64 nameLength = zipU16(header, 26);
        const qint64 extraLength = zipU16(header, 28);
        if (offset + zipLocalHeaderSize + nameLength > m_size)
            return;
        Entry entry;
        entry.flags = zipU16(header, 6);
        entry.method = zipU16(header, 8);
        entry.crc32 = zipU32(header, 14);
        entry.compressedSize = zipU32(header, 18);
        entry.uncompressedSize = zipU32(header, 22);
        entry.name = zipEntryName(read(offset + zipLocalHeaderSize, nameLength));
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
    if (m_size < zipEndRecordSize)
        return records;
    // The end record lies in the last 22 bytes plus at most a 65,535-byte comment.
    const qint64 tailStart = std::max<qint64>(0, m_size - zipEndRecordSize - 0xFFFF);
    const QByteArray tail = read(tailStart, m_size - tailStart);
    qint64 endInTail = tail.size() - zipEndRecordSize;
    while (endInTail >= 0 && zipU32(tail, endInTail) != zipEndSignature)
        --endInTail;
    if (endInTail < 0)
        return records;
    const qint64 end = tailStart + endInTail;
    const int count = zipU16(tail, endInTail + 10);
    const qint64 start = zipU32(tail, endInTail + 16);
    if (start >= end)
        return records;
    const QByteArray directory = read(start, end - start);
    qint64 offset = 0;
    for (int i = 0; i < count && offset + zipCentralHeaderSize <= directory.size(); ++i) {
        if (zipU32(directory, offset) != zipCentralSignature)
            break;
        records.insert(zipU32(directory, offset + 42),
                       CentralRecord{zipU32(directory, offset + 16), zipU32(directory, offset + 20),
                                     zipU32(directory, offset + 24)});
        offset += zipCentralHeaderSize + zipU16(directory, offset + 28) + zipU16(directory, offset + 30)
            + zipU16(directory, offset + 32);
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
    QByteArray input;
    qint64 consumed = 0;
    while (true) {
        if (stream.avail_in == 0) {
            const qint64 piece = std::min(m_size - start - consumed, zipReadPiece);
            if (piece <= 0)
                return std::nullopt;
            input = read(start + consumed, piece);
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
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
        bytes = read(entry.dataStart, entry.compressedSize);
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
    QByteArray input;
    qint64 produced = 0;
    qint64 fed = 0;
    while (true) {
        if (stream.avail_in == 0 && fed < entry.compressedSize) {
            const qint64 piece = std::min(entry.compressedSize - fed, zipReadPiece);
            input = read(entry.dataStart + fed, piece);
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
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
