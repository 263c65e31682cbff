#include "Core/Storage/ZipInflater.h"

#include "Core/Storage/ZipReader.h"

#include <QByteArray>
#include <algorithm>
#include <zlib.h>

namespace {

// zlib counts in 32-bit units: no piece is larger.
constexpr qint64 zlibLargestPiece = 1 << 30;
// Compressed data is read from the file in pieces of this size while a stream's end is sought.
constexpr qint64 streamSearchPiece = 1 << 20;

// A raw DEFLATE stream (no zlib header), ended when it goes out of scope.
class RawInflateStream {
public:
    RawInflateStream() { m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~RawInflateStream()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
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
    CountingTaker(const ZipInflater::Range &range, const ZipInflater::Take &take) : m_range(range), m_take(take) {}

    // Hands on one piece; nothing when it did (the reading goes on), else why it stops.
    std::optional<ZipInflater::Outcome> deliver(const char *data, qint64 length)
    {
        if (length == 0)
            return std::nullopt;
        if (length > m_range.size - m_produced)
            return ZipInflater::Outcome::longerThanDeclared;
        m_produced += length;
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
    const ZipInflater::Range &m_range;
    const ZipInflater::Take &m_take;
    qint64 m_produced = 0;
    uLong m_crc = crc32(0L, Z_NULL, 0);
};

ZipInflater::Outcome copyStored(const ZipReader &zip, const ZipInflater::Range &range, qint64 pieceSize,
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

ZipInflater::Outcome inflateRaw(const ZipReader &zip, const ZipInflater::Range &range, qint64 pieceSize,
                                CountingTaker &taker)
{
    RawInflateStream inflater;
    if (!inflater.ready())
        return ZipInflater::Outcome::inflaterUnavailable;
    z_stream &stream = inflater.stream();
    QByteArray input;
    QByteArray output(pieceSize, Qt::Uninitialized);
    qint64 fed = 0;
    for (;;) {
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
        if (const auto stop = taker.deliver(output.constData(), output.size() - qint64(stream.avail_out)))
            return *stop;
        if (status == Z_STREAM_END)
            return taker.finish();
    }
}

} // namespace

bool ZipInflater::canRead(quint16 method)
{
    return method == ZipReader::storedMethod || method == ZipReader::deflateMethod;
}

ZipInflater::Outcome ZipInflater::read(const ZipReader &zip, const Range &range, qint64 pieceSize, const Take &take)
{
    pieceSize = std::clamp<qint64>(pieceSize, 1, zlibLargestPiece);
    CountingTaker taker(range, take);
    if (range.method == ZipReader::storedMethod)
        return copyStored(zip, range, pieceSize, taker);
    if (range.method == ZipReader::deflateMethod)
        return inflateRaw(zip, range, pieceSize, taker);
    return Outcome::unsupportedMethod;
}

std::optional<qint64> ZipInflater::deflatedLength(const ZipReader &zip, qint64 start, qint64 maxInflated)
{
    RawInflateStream inflater;
    if (!inflater.ready())
        return std::nullopt;
    z_stream &stream = inflater.stream();
    QByteArray scratch(64 * 1024, Qt::Uninitialized);
    QByteArray input;
    qint64 consumed = 0;
    for (;;) {
        if (stream.avail_in == 0) {
            const qint64 piece = std::min(zip.size() - start - consumed, streamSearchPiece);
            if (piece <= 0)
                return std::nullopt;
            input = zip.read(start + consumed, piece);
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(piece);
            consumed += piece;
        }
        stream.next_out = reinterpret_cast<Bytef *>(scratch.data());
        stream.avail_out = uInt(scratch.size());
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            return consumed - stream.avail_in;
        if (status != Z_OK || qint64(stream.total_out) > maxInflated)
            return std::nullopt;
    }
}
