/*
 * Builds the whole-file check and the reading of leading bytes on stream() alone.
 */
#include "Import/FlomoMediaSource.h"

#include <algorithm>

std::optional<QString> FlomoMediaSource::problem(const QString &) const
{
    return std::nullopt;
}

bool FlomoMediaSource::isWhole(const QString &reference)
{
    return stream(reference, [](QByteArrayView) { return true; });
}

QByteArray FlomoMediaSource::head(const QString &reference, qint64 length)
{
    QByteArray bytes;
    stream(reference, [&](QByteArrayView piece) {
        // Trims the last piece: with length 12 and 8 bytes held, a piece of 100 gives 4.
        bytes.append(piece.first(std::min<qint64>(piece.size(), length - bytes.size())));
        return bytes.size() < length;
    });
    return bytes;
}
