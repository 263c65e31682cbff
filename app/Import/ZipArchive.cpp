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
// zlib counts in 32-bit units: no piece is larger.
constexpr qint64 zipZlibChunk = 1 << 30;
// Compressed data is read from the file in pieces of this size.
constexpr qint64 zipReadPiece = 1 << 20;

// What may follow the last entry of an archive that is whole: the central directory, its
// end record, their ZIP64 forms or the digital signature.
bool zipIsTrailingRecord(quint32 signature)
{
    return signature == zipCentralSignature || signature == zipEndSignature || signature == 0x06064B50
        || signature == 0x07064B50 || signature == 0x05054B50;
}

QString zipEntryName(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder.decode(bytes);
    return decoder.hasError() ? QString() : name;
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
    for (int examined = 0; examined < maxHeaders; ++examined) {
        if (offset + zipLocalHeaderSize > m_size) {
            // The end, or a last record shorter than a header (the end record is).
            m_damaged = offset < m_size && !(offset + 4 <= m_size && zipIsTrailingRecord(u32(offset)));
            return;
        }
        const QByteArray header = read(offset, zipLocalHeaderSize);
        if (zipU32(header, 0) != zipLocalSignature) {
            m_damaged = !zipIsTrailingRecord(zipU32(header, 0));
            return;
        }
        m_damaged = true; // until the entry proves whole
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
        const QByteArray storedName = read(offset + zipLocalHeaderSize, nameLength);
        entry.name = zipEntryName(storedName);
        if (entry.name.isEmpty())
            entry.undecodedName = storedName;
        entry.dataStart = offset + zipLocalHeaderSize + nameLength + extraLength;
        if (entry.flags & zipSizesFollowFlag) {
            if (!central)
                central = centralDirectory();
            if (!completeFromDescriptor(entry, *central, offset))
                return;
        }
        if (entry.dataStart + entry.compressedSize > m_size)
            return;
        m_damaged = false;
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
    // Grows as the data delivers, never past the declared size: a header that claims
    // gigabytes costs nothing until the bytes are there.
    QByteArray bytes;
    const bool whole = stream(entry, zipReadPiece, [&](QByteArrayView piece) {
        if (bytes.capacity() - bytes.size() < piece.size())
            bytes.reserve(std::min<qint64>(std::max<qint64>(bytes.capacity() * 2, bytes.size() + piece.size()),
                                           entry.uncompressedSize));
        bytes.append(piece);
        return true;
    });
    if (!whole)
        return std::nullopt;
    return bytes;
}

bool ZipArchive::stream(const Entry &entry, qint64 pieceSize, const Take &take) const
{
    pieceSize = std::clamp<qint64>(pieceSize, 1, zipZlibChunk);
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 produced = 0;
    // Takes one piece of output; false once the content runs past its declared size or the
    // taker has had enough.
    const auto deliver = [&](const char *data, qint64 length) {
        if (length == 0)
            return true;
        produced += length;
        if (produced > entry.uncompressedSize)
            return false;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(length));
        return take(QByteArrayView(data, length));
    };
    const auto isWhole = [&] { return produced == entry.uncompressedSize && quint32(crc) == entry.crc32; };

    if (entry.method == zipStored) {
        if (entry.compressedSize != entry.uncompressedSize)
            return false;
        for (qint64 done = 0; done < entry.compressedSize;) {
            const qint64 length = std::min(entry.compressedSize - done, pieceSize);
            const QByteArray piece = read(entry.dataStart + done, length);
            if (!deliver(piece.constData(), length))
                return false;
            done += length;
        }
        return isWhole();
    }
    if (entry.method != zipDeflated || entry.compressedSize == 0)
        return false;
    ZipInflater inflater;
    if (!inflater.ready())
        return false;
    z_stream &zlib = inflater.stream();
    QByteArray input;
    QByteArray output(pieceSize, Qt::Uninitialized);
    qint64 fed = 0;
    while (true) {
        if (zlib.avail_in == 0 && fed < entry.compressedSize) {
            const qint64 length = std::min(entry.compressedSize - fed, pieceSize);
            input = read(entry.dataStart + fed, length);
            zlib.next_in = reinterpret_cast<Bytef *>(input.data());
            zlib.avail_in = uInt(length);
            fed += length;
        }
        zlib.next_out = reinterpret_cast<Bytef *>(output.data());
        zlib.avail_out = uInt(pieceSize);
        const int status = ::inflate(&zlib, Z_NO_FLUSH);
        // Z_BUF_ERROR here means the data ended before the stream did.
        if (status != Z_OK && status != Z_STREAM_END)
            return false;
        if (!deliver(output.constData(), pieceSize - qint64(zlib.avail_out)))
            return false;
        if (status == Z_STREAM_END)
            return isWhole();
    }
}
