#pragma once

#include "Core/Feishu/FeishuHeader.h"

#include <QByteArray>
#include <optional>
#include <utility>

// The few readers of the protocol-buffers wire format that the long-connection frame needs.
// Each takes the whole buffer and a position in it and, when it succeeds, returns what it
// read with the position just after it; anything cut short or malformed gives nothing.
namespace ProtoReader {

// Little-endian base 128, at most ten bytes; of the tenth only the lowest bit counts.
std::optional<std::pair<quint64, qsizetype>> readVarint(const QByteArray &data, qsizetype position);
// A varint length followed by that many bytes (a copy of them).
std::optional<std::pair<QByteArray, qsizetype>> readLengthDelimited(const QByteArray &data, qsizetype position);
// Skips one field of the wire type: 0 varint, 1 eight bytes, 2 length-delimited, 5 four
// bytes. Groups (3, 4) and the undefined types (6, 7) always fail.
std::optional<qsizetype> skipField(const QByteArray &data, qsizetype position, int wireType);
// One header message (the whole buffer): length-delimited fields only, 1 the key, 2 the
// value, others ignored; invalid UTF-8 gives an empty text.
std::optional<FeishuHeader> decodeHeader(const QByteArray &data);

// The text of UTF-8 bytes, or an empty text when they are not valid UTF-8.
QString utf8OrEmpty(const QByteArray &bytes);

} // namespace ProtoReader
