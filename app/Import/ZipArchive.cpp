#include "Import/ZipArchive.h"

#include "Core/Storage/FileError.h"
#include "Import/FlomoImportError.h"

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

ZipArchive::ZipArchive(const QString &path)
    : m_zip(path, [this] { requireUnchanged(); }), m_directory(wholeDirectory())
{
}

void ZipArchive::requireUnchanged() const
{
    struct stat status {};
    if (::fstat(m_zip.fd(), &status) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, m_zip.path());
    if (status.st_size != m_zip.size() || status.st_mtim.tv_sec != m_zip.modified().tv_sec
        || status.st_mtim.tv_nsec != m_zip.modified().tv_nsec)
        throw FlomoImportError::archiveChanged();
}

std::optional<ZipReader::Directory> ZipArchive::wholeDirectory() const
{
    using Kind = ZipReader::FormatError::Kind;
    try {
        const ZipReader::Directory directory = m_zip.directory(maxEntries);
        // Every record, so that a directory damaged anywhere is never half used.
        m_zip.forEachRecord(directory, [](const ZipReader::CentralRecord &) { return true; });
        return directory;
    } catch (const ZipReader::FormatError &error) {
        switch (error.kind()) {
        case Kind::damaged:
            return std::nullopt;
        case Kind::tooManyEntries:
            throw FlomoImportError::tooManyEntries(error.message());
        case Kind::overlapping:
            throw FlomoImportError::zipRefused(error.message());
        case Kind::unsupported:
            break;
        }
        throw FlomoImportError::zipDamaged();
    }
}

void ZipArchive::forEachEntry(const Visit &visit) const
{
    if (!m_directory) {
        forEachWalkedEntry(visit);
        return;
    }
    try {
        m_zip.forEachRecord(*m_directory, [&](const ZipReader::CentralRecord &record) {
            return visit(Entry{record, zipEntryName(record.name)});
        });
    } catch (const ZipReader::FormatError &) {
        throw FlomoImportError::zipDamaged();
    }
}

void ZipArchive::forEachWalkedEntry(const Visit &visit) const
{
    // Stops at the first place that holds no whole header: what lies behind it cannot be
    // found without a directory.
    qint64 at = 0;
    for (int examined = 0; examined < maxWalkedHeaders; ++examined) {
        const std::optional<ZipReader::LocalRecord> local = m_zip.localRecord(at);
        if (!local)
            return;
        const ZipReader::CentralRecord &record = local->record;
        const qint64 dataEnd = local->dataStart + record.compressedSize;
        // An entry whose data the file does not hold whole is passed over.
        if (dataEnd <= m_zip.size() && !visit(Entry{record, zipEntryName(record.name)}))
            return;
        at = dataEnd;
    }
}

ZipArchive::Contents ZipArchive::contents(const Entry &entry) const
{
    // Grows as the data delivers, never past the declared size: a header that claims
    // gigabytes costs nothing until the bytes are there.
    Contents contents;
    QByteArray &bytes = contents.bytes;
    contents.outcome = stream(entry, zipReadPiece, [&](QByteArrayView piece) {
        if (bytes.capacity() - bytes.size() < piece.size())
            bytes.reserve(std::min<qint64>(std::max<qint64>(bytes.capacity() * 2, bytes.size() + piece.size()),
                                           entry.size()));
        bytes.append(piece);
        return true;
    });
    if (!contents.isWhole())
        bytes.clear();
    return contents;
}

ZipInflater::Outcome ZipArchive::stream(const Entry &entry, qint64 pieceSize, const Take &take) const
{
    try {
        return ZipInflater::read(m_zip, entry.record, pieceSize, take);
    } catch (const ZipReader::FormatError &) {
        // The data ran past the file's end while it was read: the entry is not whole.
        return ZipInflater::Outcome::dataMissing;
    }
}
