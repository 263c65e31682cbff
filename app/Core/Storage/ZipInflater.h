#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <functional>
#include <optional>

class ZipReader;

// The bytes of one ZIP entry, stored or raw DEFLATE, read from a range of the open archive
// and handed out in pieces: never more than a piece read from the file or held inflated at a
// time, whatever the entry claims. Every byte is counted against the size the entry
// declares, so data that would grow past it stops before the excess is handed out, and the
// checksum is checked once the data ends.
class ZipInflater {
public:
    // Where an entry's data lies and what it must come out as.
    struct Range {
        qint64 start = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;
        quint32 crc = 0;
        quint16 method = 0;
    };

    enum class Outcome {
        // Every declared byte, no more, with the declared checksum.
        whole,
        // More than the declared size; the bytes past it were not handed out.
        longerThanDeclared,
        shorterThanDeclared,
        checksumMismatch,
        // A DEFLATE stream that is broken or ends before its data does.
        corrupt,
        // A stored entry whose compressed and uncompressed sizes differ.
        sizesDisagree,
        unsupportedMethod,
        // zlib could not set up its stream.
        inflaterUnavailable,
        // The taker wanted no more.
        stopped,
    };

    // Takes one piece of the entry's bytes; false when it wants no more.
    using Take = std::function<bool(QByteArrayView piece)>;

    static bool canRead(quint16 method);

    // Hands the bytes of `range` to `take` in order, in pieces of at most `pieceSize` bytes.
    // Throws as ZipReader::read() does, and passes on what `take` throws.
    static Outcome read(const ZipReader &zip, const Range &range, qint64 pieceSize, const Take &take);

    // The length of the DEFLATE stream starting at `start`, found by inflating it: for data
    // whose size stands only behind it. Nothing when the stream is broken, runs past the end
    // of the file, or inflates to more than `maxInflated` bytes before it ends.
    static std::optional<qint64> deflatedLength(const ZipReader &zip, qint64 start, qint64 maxInflated);
};
