/*
 * Reads wire-format fields by handing positions along: a successful read returns where the next
 * one starts. readVarint is the base, readLengthDelimited uses it for the length, and skipField
 * and decodeHeader build on both.
 */
#include "Core/Feishu/ProtoReader.h"

#include <QStringDecoder>

namespace ProtoReader {

std::optional<std::pair<quint64, qsizetype>> readVarint(const QByteArray &data, qsizetype position)
{
    quint64 value = 0;
    for (int index = 0; index < 10; ++index) {
        if (position < 0 || position >= data.size())
            return std::nullopt;
        const auto byte = static_cast<quint8>(data[position++]);
        // Seven bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300.
        value |= static_cast<quint64>(byte & 0x7F) << (7 * index);
        if ((byte & 0x80) == 0)
            return std::pair{value, position};
    }
    // Ten bytes that all have the continuation bit set are no valid number.
    return std::nullopt;
}

std::optional<std::pair<QByteArray, qsizetype>> readLengthDelimited(const QByteArray &data, qsizetype position)
{
    const auto length = readVarint(data, position);
    if (!length)
        return std::nullopt;
    const auto [size, start] = *length;
    // Compared as unsigned so that a length no position can hold counts as too long.
    if (size > static_cast<quint64>(data.size() - start))
        return std::nullopt;
    // The check above bounds the size by the bytes left, so the cast loses nothing. A length of 0
    // succeeds with an empty array.
    const auto count = static_cast<qsizetype>(size);
    return std::pair{data.mid(start, count), start + count};
}

std::optional<qsizetype> skipField(const QByteArray &data, qsizetype position, int wireType)
{
    const auto skipFixed = [&](qsizetype width) -> std::optional<qsizetype> {
        // Compares the bytes left instead of adding first, so the sum cannot run past the buffer.
        if (data.size() - position < width)
            return std::nullopt;
        return position + width;
    };
    switch (wireType) {
    case 0:
        if (const auto varint = readVarint(data, position))
            return varint->second;
        return std::nullopt;
    case 1:
        return skipFixed(8);
    case 2:
        if (const auto field = readLengthDelimited(data, position))
            return field->second;
        return std::nullopt;
    case 5:
        return skipFixed(4);
    default:
        return std::nullopt;
    }
}

std::optional<FeishuHeader> decodeHeader(const QByteArray &data)
{
    FeishuHeader header;
    qsizetype position = 0;
    while (position < data.size()) {
        const auto tag = readVarint(data, position);
        // The low three bits are the wire type, the rest the field number: 0x0A is field 1 and
        // 0x12 field 2, both length-delimited. A field of another type fails the whole header.
        if (!tag || (tag->first & 0x7) != 2)
            return std::nullopt;
        const auto field = readLengthDelimited(data, tag->second);
        if (!field)
            return std::nullopt;
        const quint64 number = tag->first >> 3;
        // If a field is repeated, the last one wins.
        if (number == 1)
            header.key = utf8OrEmpty(field->first);
        else if (number == 2)
            header.value = utf8OrEmpty(field->first);
        // A field takes at least two bytes, tag and length, so the loop ends.
        position = field->second;
    }
    return header;
}

QString utf8OrEmpty(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of being held back for more
    // input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Stored in a QString first because the conversion happens here; hasError() has nothing to
    // report before it.
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace ProtoReader
