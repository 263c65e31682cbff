#include "Import/ZipArchive.h"

#include "Core/Storage/FileError.h"
#include "Import/FlomoImportError.h"
#include "Import/MediaReadBudget.h"

#include <QStringDecoder>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Compressed data is read from the file, and handed out inflated, in pieces of this size.
constexpr qint64 zipReadPiece = 1 << 20;

QString zipEntryName(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder.decode(bytes);
    return decoder.hasError() ? QString() : name;
}

} // namespace

ZipArchive::ZipArchive(const QString &path) : m_zip(path, [this] { requireUnchanged(); })
{
    walk();
}

ZipArchive::~ZipArchive() = default;

void ZipArchive::requireUnchanged() const
{
    struct stat status {};
    if (::fstat(m_zip.fd(), &status) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, m_zip.path());
    if (status.st_size != m_zip.size() || status.st_mtim.tv_sec != m_zip.modified().tv_sec
        || status.st_mtim.tv_nsec != m_zip.modified().tv_nsec)
        throw FlomoImportError::archiveChanged();
}

void ZipArchive::walk()
{
    std::optional<QHash<qint64, ZipReader::CentralRecord>> central;
    const qint64 size = m_zip.size();
    qint64 offset = 0;
    for (int examined = 0; examined < maxHeaders; ++examined) {
        if (offset + ZipReader::localHeaderSize > size) {
            // The end, or a last record shorter than a header (the end record is).
            m_damaged = offset < size && !(offset + 4 <= size && ZipReader::isTrailingSignature(m_zip.u32At(offset)));
            return;
        }
        const std::optional<ZipReader::LocalHeader> header = m_zip.localHeader(offset);
        if (!header) {
            m_damaged = !ZipReader::isTrailingSignature(m_zip.u32At(offset));
            return;
        }
        m_damaged = true; // until the entry proves whole
        if (header->nameStart() + header->nameLength > size)
            return;
        Entry entry;
        entry.flags = header->flags;
        entry.data = {header->dataStart(), header->compressedSize, header->size, header->crc, header->method};
        const QByteArray storedName = m_zip.read(header->nameStart(), header->nameLength);
        entry.name = zipEntryName(storedName);
        if (entry.name.isEmpty())
            entry.undecodedName = storedName;
        const bool sizesFollow = (entry.flags & ZipReader::sizesFollowFlag) != 0;
        if (sizesFollow) {
            if (!central)
                central = centralDirectory();
            if (!completeFromDescriptor(entry, *central, offset))
                return;
        }
        if (entry.data.start + entry.data.compressedSize > size)
            return;
        m_damaged = false;
        m_entries.append(entry);
        offset = entry.data.start + entry.data.compressedSize;
        if (sizesFollow) {
            // Step over the descriptor; one that runs past the end is where the file ends.
            const std::optional<ZipReader::Descriptor> descriptor = m_zip.descriptor(offset);
            if (!descriptor)
                return;
            offset = descriptor->end;
        }
    }
}

QHash<qint64, ZipReader::CentralRecord> ZipArchive::centralDirectory() const
{
    QHash<qint64, ZipReader::CentralRecord> records;
    try {
        for (const ZipReader::CentralRecord &record : m_zip.centralDirectory())
            records.insert(record.localOffset, record);
    } catch (const ZipReader::FormatError &) {
        // No whole directory: the descriptors behind the data still tell the sizes.
    }
    return records;
}

bool ZipArchive::completeFromDescriptor(Entry &entry, const QHash<qint64, ZipReader::CentralRecord> &central,
                                        qint64 headerOffset) const
{
    if (const auto found = central.constFind(headerOffset); found != central.constEnd()) {
        entry.data.crc = found->crc;
        entry.data.compressedSize = found->compressedSize;
        entry.data.size = found->size;
        return true;
    }
    // A stored entry gives no sign where its data ends.
    if (entry.data.method != ZipReader::deflateMethod)
        return false;
    // Past the size any entry may have, the search is not worth its time.
    const std::optional<qint64> length =
        ZipInflater::deflatedLength(m_zip, entry.data.start, MediaReadBudget::Limits{}.perFile);
    if (!length)
        return false;
    const std::optional<ZipReader::Descriptor> descriptor = m_zip.descriptor(entry.data.start + *length);
    if (!descriptor || quint32(descriptor->compressedSize) != quint32(*length))
        return false;
    entry.data.crc = descriptor->crc;
    entry.data.compressedSize = *length;
    entry.data.size = descriptor->size;
    return true;
}

std::optional<QByteArray> ZipArchive::contents(const Entry &entry) const
{
    // Grows as the data delivers, never past the declared size: a header that claims
    // gigabytes costs nothing until the bytes are there.
    QByteArray bytes;
    const bool whole = stream(entry, zipReadPiece, [&](QByteArrayView piece) {
        if (bytes.capacity() - bytes.size() < piece.size())
            bytes.reserve(std::min<qint64>(std::max<qint64>(bytes.capacity() * 2, bytes.size() + piece.size()),
                                           entry.data.size));
        bytes.append(piece);
        return true;
    });
    if (!whole)
        return std::nullopt;
    return bytes;
}

bool ZipArchive::stream(const Entry &entry, qint64 pieceSize, const Take &take) const
{
    return ZipInflater::read(m_zip, entry.data, pieceSize, take) == ZipInflater::Outcome::whole;
}
