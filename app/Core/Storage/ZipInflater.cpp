/*
 * Turns one directory record into its checked bytes. read() turns away entries it cannot handle,
 * asks the ZipReader where the data starts, then runs copyStored() or inflateRaw(). Both pull
 * compressed bytes through ZipReader::read() a piece at a time and push the results through one
 * CountingTaker, which holds the running size and CRC against the record's and calls the caller's
 * taker. Pieces already handed out are not taken back, so a taker must wait for `whole` before
 * relying on them.
 */
#include "Core/Storage/ZipInflater.h"

#include <QByteArray>
#include <algorithm>
#include <optional>
#include <zlib.h>

namespace {

// zlib counts in 32-bit units: no piece is larger.
constexpr qint64 zlibLargestPiece = 1 << 30;

// Where an entry's data lies and what it must come out as.
struct InflaterRange {
    qint64 start = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    quint32 crc = 0;
};

// A raw DEFLATE stream (no zlib header), ended when it goes out of scope.
class RawInflateStream {
public:
    // Negative window bits tell zlib to expect raw DEFLATE without header or trailer. The zeroed
    // m_stream gives it the null allocators and input pointer that inflateInit2 reads.
    RawInflateStream() { m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~RawInflateStream()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    // zlib's internal state points back at its z_stream, and a copy would also end the same stream
    // twice.
    RawInflateStream(const RawInflateStream &) = delete;
    RawInflateStream &operator=(const RawInflateStream &) = delete;

    bool ready() const { return m_ready; }
    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// Counts and checks what comes out of an entry before handing it on.
class CountingTaker {
public:
    CountingTaker(const InflaterRange &range, const ZipInflater::Take &take) : m_range(range), m_take(take) {}

    // Hands on one piece; nothing when it did (the reading goes on), else why it stops.
    std::optional<ZipInflater::Outcome> deliver(const char *data, qint64 length)
    {
        if (length == 0)
            return std::nullopt;
        // Compares with what is still owed, before anything is handed on: with 100 bytes declared
        // and 90 produced, a piece of 11 is refused whole.
        if (length > m_range.size - m_produced)
            return ZipInflater::Outcome::longerThanDeclared;
        m_produced += length;
        // The cast to uInt keeps the length because read() limits pieces to zlibLargestPiece.
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(length));
        if (!m_take(QByteArrayView(data, length)))
            return ZipInflater::Outcome::stopped;
        return std::nullopt;
    }

    // After the last byte.
    ZipInflater::Outcome finish() const
    {
        if (m_produced != m_range.size)
            return ZipInflater::Outcome::shorterThanDeclared;
        if (quint32(m_crc) != m_range.crc)
            return ZipInflater::Outcome::checksumMismatch;
        return ZipInflater::Outcome::whole;
    }

private:
    // Both are references: the range and the taker function must outlive this object, as they do
    // in ZipInflater::read().
    const InflaterRange &m_range;
    const ZipInflater::Take &m_take;
    qint64 m_produced = 0;
    uLong m_crc = crc32(0L, Z_NULL, 0);
};

// Stored data is its own output, so the two sizes must agree before anything is read. An empty
// entry skips the loop and is judged by finish() alone.
ZipInflater::Outcome copyStored(const ZipReader &zip, const InflaterRange &range, qint64 pieceSize,
                                CountingTaker &taker)
{
    if (range.compressedSize != range.size)
        return ZipInflater::Outcome::sizesDisagree;
    for (qint64 done = 0; done < range.compressedSize;) {
        const qint64 length = std::min(pieceSize, range.compressedSize - done);
        const QByteArray piece = zip.read(range.start + done, length);
        if (const auto stop = taker.deliver(piece.constData(), length))
            return *stop;
        done += length;
    }
    return taker.finish();
}

ZipInflater::Outcome inflateRaw(const ZipReader &zip, const InflaterRange &range, qint64 pieceSize,
                                CountingTaker &taker)
{
    RawInflateStream inflater;
    if (!inflater.ready())
        return ZipInflater::Outcome::inflaterUnavailable;
    z_stream &stream = inflater.stream();
    QByteArray input;
    // One output buffer serves all rounds, so a piece handed to the taker is overwritten by the
    // next one and must be used or copied during the call.
    QByteArray output(pieceSize, Qt::Uninitialized);
    qint64 fed = 0;
    for (;;) {
        // Refills only once zlib has used up the last input, because next_in points into `input`
        // and replacing it earlier would lose unread bytes.
        if (stream.avail_in == 0 && fed < range.compressedSize) {
            const qint64 length = std::min(pieceSize, range.compressedSize - fed);
            input = zip.read(range.start + fed, length);
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(length);
            fed += length;
        }
        stream.next_out = reinterpret_cast<Bytef *>(output.data());
        stream.avail_out = uInt(output.size());
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        // With input and room to spare zlib always moves on: Z_BUF_ERROR means the data
        // ended before the stream did.
        if (status != Z_OK && status != Z_STREAM_END)
            return ZipInflater::Outcome::corrupt;
        // The output space is offered afresh each round, so what was filled is its size less what
        // is left: 4096 offered with 1000 left gives 3096 bytes. A round that produced nothing
        // passes through without calling the taker.
        if (const auto stop = taker.deliver(output.constData(), output.size() - qint64(stream.avail_out)))
            return *stop;
        if (status == Z_STREAM_END)
            return taker.finish();
    }
}

} // namespace

bool ZipInflater::canRead(quint16 method)
{
    // A method added here needs its own branch in read(), which sends whatever is not stored to
    // inflateRaw().
    return method == ZipReader::storedMethod || method == ZipReader::deflateMethod;
}

ZipInflater::Outcome ZipInflater::read(const ZipReader &zip, const ZipReader::CentralRecord &record,
                                       qint64 pieceSize, const Take &take)
{
    if (record.isEncrypted())
        return Outcome::encrypted;
    if (!canRead(record.method))
        return Outcome::unsupportedMethod;
    const std::optional<qint64> start = zip.dataStart(record);
    if (!start)
        return Outcome::dataMissing;
    const InflaterRange range{*start, record.compressedSize, record.size, record.crc};
    // At least 1, so that each round of the copying loops moves forward; at most 2^30, so that
    // lengths fit zlib's counters.
    pieceSize = std::clamp<qint64>(pieceSize, 1, zlibLargestPiece);
    CountingTaker taker(range, take);
    if (record.method == ZipReader::storedMethod)
        return copyStored(zip, range, pieceSize, taker);
    return inflateRaw(zip, range, pieceSize, taker);
}

QString ZipInflater::problemText(Outcome outcome, const QString &shownName)
{
    // There is no default case, so a compiler can warn when a new Outcome has no text. `whole`
    // leaves the switch and gives an empty string.
    switch (outcome) {
    case Outcome::whole:
        break;
    case Outcome::longerThanDeclared:
        return QStringLiteral("“%1”解压后比它记录的大小更大").arg(shownName);
    case Outcome::shorterThanDeclared:
        return QStringLiteral("“%1”解压后比它记录的大小更小").arg(shownName);
    case Outcome::sizesDisagree:
        return QStringLiteral("“%1”的大小记录自相矛盾").arg(shownName);
    case Outcome::checksumMismatch:
        return QStringLiteral("“%1”的校验和不符").arg(shownName);
    case Outcome::corrupt:
    case Outcome::stopped:
        return QStringLiteral("“%1”的数据已损坏").arg(shownName);
    case Outcome::dataMissing:
        return QStringLiteral("“%1”的数据不在目录记录的位置").arg(shownName);
    case Outcome::encrypted:
        return QStringLiteral("“%1”已加密").arg(shownName);
    case Outcome::unsupportedMethod:
        return QStringLiteral("“%1”使用了不支持的压缩方式").arg(shownName);
    case Outcome::inflaterUnavailable:
        return QStringLiteral("无法解压“%1”").arg(shownName);
    }
    return {};
}
