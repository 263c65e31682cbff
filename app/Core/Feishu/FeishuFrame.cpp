/*
 * Converts a FeishuFrame to and from protocol-buffers bytes and builds the two frames used for
 * keeping alive and acknowledging. Encoding writes each field as a tag byte followed by a varint
 * or by a length and bytes. Decoding walks the bytes with one position that moves past a field
 * after it has been read or skipped, and gives up on the first field that cannot be read.
 */
#include "Core/Feishu/FeishuFrame.h"

#include "Core/Feishu/ProtoReader.h"

namespace {

// Writes seven bits at a time, lowest first, with the top bit set while more follow: 300 becomes
// 0xAC 0x02. Zero still takes one byte.
void FeishuFrameAppendVarint(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

void FeishuFrameAppendBytes(QByteArray &out, char tag, const QByteArray &bytes)
{
    out.append(tag);
    FeishuFrameAppendVarint(out, static_cast<quint64>(bytes.size()));
    out.append(bytes);
}

QByteArray FeishuFrameEncodeHeader(const FeishuHeader &header)
{
    QByteArray out;
    FeishuFrameAppendBytes(out, 0x0A, header.key.toUtf8());
    FeishuFrameAppendBytes(out, 0x12, header.value.toUtf8());
    return out;
}

// Sign-extended to 64 bits first, the way the wire format writes a negative int32.
quint64 FeishuFrameWidened(qint32 value)
{
    // Widening through qint64 copies the sign bit; going straight from quint32 would turn -1 into
    // 4294967295.
    return static_cast<quint64>(static_cast<qint64>(value));
}

} // namespace

QByteArray FeishuFrame::encode() const
{
    QByteArray out;
    // A tag is the field number shifted left by three, plus the wire type: 0x08 is field 1 as a
    // varint, and 0x2A below is field 5 with a length.
    out.append(char(0x08));
    FeishuFrameAppendVarint(out, seqID);
    out.append(char(0x10));
    FeishuFrameAppendVarint(out, logID);
    out.append(char(0x18));
    FeishuFrameAppendVarint(out, FeishuFrameWidened(service));
    out.append(char(0x20));
    FeishuFrameAppendVarint(out, FeishuFrameWidened(method));
    for (const FeishuHeader &header : headers)
        FeishuFrameAppendBytes(out, 0x2A, FeishuFrameEncodeHeader(header));
    // Leaving out an empty field loses nothing, because decode starts from a frame whose strings
    // and payload are empty.
    if (!payloadEncoding.isEmpty())
        FeishuFrameAppendBytes(out, 0x32, payloadEncoding.toUtf8());
    if (!payloadType.isEmpty())
        FeishuFrameAppendBytes(out, 0x3A, payloadType.toUtf8());
    if (!payload.isEmpty())
        FeishuFrameAppendBytes(out, 0x42, payload);
    if (!logIDNew.isEmpty())
        FeishuFrameAppendBytes(out, 0x4A, logIDNew.toUtf8());
    return out;
}

std::optional<FeishuFrame> FeishuFrame::decode(const QByteArray &data)
{
    // Empty input skips the loop and yields this default frame. If a single-valued field occurs
    // twice the later one wins, while headers accumulate in order.
    FeishuFrame frame;
    qsizetype position = 0;
    while (position < data.size()) {
        const auto tag = ProtoReader::readVarint(data, position);
        if (!tag)
            return std::nullopt;
        const quint64 number = tag->first >> 3;
        const int wireType = static_cast<int>(tag->first & 0x7);
        position = tag->second;

        if (wireType == 0 && number >= 1 && number <= 4) {
            const auto varint = ProtoReader::readVarint(data, position);
            if (!varint)
                return std::nullopt;
            // Keeping the low 32 bits undoes the sign extension: ten bytes that encode -1 give
            // 0xFFFFFFFF, which is -1 as a qint32.
            const auto low32 = static_cast<qint32>(static_cast<quint32>(varint->first));
            if (number == 1)
                frame.seqID = varint->first;
            else if (number == 2)
                frame.logID = varint->first;
            else if (number == 3)
                frame.service = low32;
            else
                frame.method = low32;
            position = varint->second;
        } else if (wireType == 2 && number >= 5 && number <= 9) {
            const auto field = ProtoReader::readLengthDelimited(data, position);
            if (!field)
                return std::nullopt;
            switch (number) {
            case 5:
                // A header that fails to decode is left out, yet position still moves past it
                // below, so the following fields are read normally.
                if (auto header = ProtoReader::decodeHeader(field->first))
                    frame.headers.append(std::move(*header));
                break;
            case 6:
                frame.payloadEncoding = ProtoReader::utf8OrEmpty(field->first);
                break;
            case 7:
                frame.payloadType = ProtoReader::utf8OrEmpty(field->first);
                break;
            case 8:
                frame.payload = field->first;
                break;
            default:
                frame.logIDNew = ProtoReader::utf8OrEmpty(field->first);
                break;
            }
            position = field->second;
        } else {
            // The wire type alone tells how far to jump, so a field number outside 1 to 9 needs no
            // entry here.
            const auto next = ProtoReader::skipField(data, position, wireType);
            if (!next)
                return std::nullopt;
            position = *next;
        }
    }
    return frame;
}

FeishuFrame FeishuFrame::ping(qint32 service)
{
    FeishuFrame frame;
    frame.service = service;
    frame.headers = {{QStringLiteral("type"), QStringLiteral("ping")}};
    return frame;
}

// Headers, payload encoding, payload type and logIDNew of the event are not copied and stay empty,
// so encode omits them.
FeishuFrame FeishuFrame::acknowledgement(const FeishuFrame &event)
{
    FeishuFrame frame;
    frame.seqID = event.seqID;
    frame.logID = event.logID;
    frame.service = event.service;
    frame.method = 1;
    frame.payload = QByteArrayLiteral(R"({"code":200})");
    return frame;
}

// The comparison is case-sensitive: asking for "type" does not find "Type".
std::optional<QString> FeishuFrame::headerValue(const QString &key) const
{
    for (const FeishuHeader &header : headers) {
        if (header.key == key)
            return header.value;
    }
    return std::nullopt;
}
