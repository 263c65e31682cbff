#pragma once

#include "Core/Storage/ZipReader.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>

// The bytes of one ZIP entry, stored or raw DEFLATE, read from the range of the open
// archive its local header places and handed out in pieces: never more than a piece read
// from the file or held inflated at a time, whatever the entry claims. Every byte is
// counted against the size the entry declares, so data that would grow past it stops
// before the excess is handed out, and the checksum is checked once the data ends.
class ZipInflater {
public:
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
        // No local header where the directory places it, or data running past the file's end.
        dataMissing,
        encrypted,
        unsupportedMethod,
        // zlib could not set up its stream.
        inflaterUnavailable,
        // The taker wanted no more.
        stopped,
    };

    // Takes one piece of the entry's bytes; false when it wants no more.
    using Take = std::function<bool(QByteArrayView piece)>;

    static bool canRead(quint16 method);

    // Hands the bytes of the record's entry to `take` in order, in pieces of at most
    // `pieceSize` bytes. Throws as ZipReader::read() does, and passes on what `take` throws.
    static Outcome read(const ZipReader &zip, const ZipReader::CentralRecord &record, qint64 pieceSize,
                        const Take &take);

    // What keeps an entry from coming out whole, in the user's words, naming it by
    // `shownName` (ZipReader::CentralRecord::shownName()): "“a.png”的校验和不符".
    static QString problemText(Outcome outcome, const QString &shownName);
};
