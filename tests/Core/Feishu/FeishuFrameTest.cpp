/*
 * Checks the frame codec against fixed bytes in the protobuf wire format, then against damaged and
 * random input. A key byte is the field number times eight plus the wire type, so 2A is field 5
 * with a length, the headers. Encoding is compared with literal bytes and decoding starts from the
 * same literals, so a mistake made alike in both directions cannot cancel out. Damage inside a
 * header costs that header alone, while damage at frame level refuses the frame.
 */
#include "Core/Feishu/FeishuFrame.h"
#include "Core/Feishu/ProtoReader.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray FeishuFrameHex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Lets a table row name just the fields it changes; the rest keep their initial values.
FeishuFrame FeishuFrameWith(const std::function<void(FeishuFrame &)> &fill)
{
    FeishuFrame frame;
    fill(frame);
    return frame;
}

// Frames whose exact bytes are fixed, checked both ways.
TEST(FeishuFrameTest, EncodesAndDecodesTheFixedByteForms)
{
    // Fields 1 to 4 (seqID, logID, service, method) are written even when zero, which gives the 08
    // 00 10 00 18 00 20 00 of the first row, while empty strings are left out. Negative numbers
    // are widened to 64 bits before encoding, so -1 takes nine FF bytes and a final 01.
    const struct {
        const char *name;
        FeishuFrame frame;
        QByteArray bytes;
    } cases[] = {
        {"all initial", FeishuFrame(), FeishuFrameHex("0800100018002000")},
        {"service -1 takes ten bytes", FeishuFrameWith([](FeishuFrame &f) { f.service = -1; }),
         FeishuFrameHex("08001000") + FeishuFrameHex("18FFFFFFFFFFFFFFFFFF01") + FeishuFrameHex("2000")},
        {"method -2", FeishuFrameWith([](FeishuFrame &f) { f.method = -2; }),
         FeishuFrameHex("080010001800") + FeishuFrameHex("20FEFFFFFFFFFFFFFFFF01")},
        {"empty header", FeishuFrameWith([](FeishuFrame &f) { f.headers = {{}}; }), FeishuFrameHex("0800100018002000") + FeishuFrameHex("2A040A001200")},
        {"strings after all headers, in field order",
         FeishuFrameWith([](FeishuFrame &f) {
             // The order of assignment has no effect. The bytes follow the field numbers: headers
             // 2A, payloadEncoding 32, payloadType 3A, payload 42, logIDNew 4A.
             f.logIDNew = "n";
             f.payload = "p";
             f.payloadType = "t";
             f.payloadEncoding = "e";
             f.headers = {{"k", "v"}};
         }),
         FeishuFrameHex("0800100018002000") + FeishuFrameHex("2A060A016B120176") + FeishuFrameHex("320165") + FeishuFrameHex("3A0174") + FeishuFrameHex("420170")
             + FeishuFrameHex("4A016E")},
        {"ping of service 12", FeishuFrame::ping(12), FeishuFrameHex("08001000180C20002A0C0A0474797065120470696E67")},
        {"acknowledgement", FeishuFrame::acknowledgement(FeishuFrameWith([](FeishuFrame &f) {
             // An acknowledgement keeps the four numbers of the frame it answers, drops its
             // headers and replaces the payload with a 12-byte text, hence the length 0C.
             f.seqID = 5;
             f.logID = 7;
             f.service = 12;
             f.method = 1;
             f.headers = {{"type", "event"}};
             f.payload = "{}";
         })),
         FeishuFrameHex("08051007180C2001420C") + QByteArray(R"({"code":200})")},
        {"large ids", FeishuFrameWith([](FeishuFrame &f) {
             // 300 is 2 × 128 + 44, so the low seven bits go first with the continuation bit set
             // (AC), then 02.
             f.seqID = 300;
             f.logID = std::numeric_limits<quint64>::max();
         }),
         FeishuFrameHex("08AC02") + FeishuFrameHex("10FFFFFFFFFFFFFFFFFF01") + FeishuFrameHex("18002000")},
        {"UTF-8 header", FeishuFrameWith([](FeishuFrame &f) { f.headers = {{"键", ""}}; }),
         FeishuFrameHex("0800100018002000") + FeishuFrameHex("2A070A03E994AE1200")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.frame.encode().toHex(' '), c.bytes.toHex(' '));
        const auto decoded = FeishuFrame::decode(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(*decoded == c.frame);
    }
}

TEST(FeishuFrameTest, DecodesLenientInputOrRefusesTheWholeFrame)
{
    const QByteArray base = FeishuFrameHex("0803");                     // seqID 3
    const QByteArray header = FeishuFrameHex("2A060A016B120176");     // ("k", "v")
    // No value means a refused frame, which differs from FeishuFrame(), the valid result of empty
    // input.
    const std::optional<FeishuFrame> none;
    const auto seq3 = FeishuFrameWith([](FeishuFrame &f) { f.seqID = 3; });
    const auto seq3kv = FeishuFrameWith([](FeishuFrame &f) {
        f.seqID = 3;
        f.headers = {{"k", "v"}};
    });
    // Unknown fields are skipped by wire type: 50, 51, 52 and 55 are field 10 as a varint, eight
    // bytes, a length with data, and four bytes. Wire types 3, 4, 6 and 7 refuse the frame. Nine
    // varint bytes carry 63 bits, so just the lowest bit of the tenth counts and 7F there acts
    // like 01.
    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<FeishuFrame> expected;
    } cases[] = {
        {"empty input is the initial frame", {}, FeishuFrame()},
        {"ends inside a varint", FeishuFrameHex("08FF"), none},
        {"eleventh varint byte needed", FeishuFrameHex("08FFFFFFFFFFFFFFFFFFFF01"), none},
        {"tenth byte's high bits dropped", FeishuFrameHex("08FFFFFFFFFFFFFFFFFF7F"),
         FeishuFrameWith([](FeishuFrame &f) { f.seqID = std::numeric_limits<quint64>::max(); })},
        {"length one past the end", FeishuFrameHex("4203") + "ab", none},
        {"length too large for any position", FeishuFrameHex("42FFFFFFFFFFFFFFFF7F") + "ab", none},
        {"unknown field 10, wire type 0", base + FeishuFrameHex("5005"), seq3},
        {"unknown field 10, wire type 1", base + FeishuFrameHex("510102030405060708"), seq3},
        {"unknown field 10, wire type 2", base + FeishuFrameHex("520201FF"), seq3},
        {"unknown field 10, wire type 5", base + FeishuFrameHex("5501020304"), seq3},
        {"unknown field 10, wire type 3 (group)", base + FeishuFrameHex("53"), none},
        {"unknown field 10, wire type 4", base + FeishuFrameHex("54"), none},
        {"wire type 6", base + FeishuFrameHex("56"), none},
        {"wire type 7", base + FeishuFrameHex("57"), none},
        {"truncated fixed 64", base + FeishuFrameHex("5101020304050607"), none},
        {"truncated fixed 32", base + FeishuFrameHex("55010203"), none},
        {"field number 0", base + FeishuFrameHex("0001"), seq3},
        {"field 1 as length-delimited is skipped", FeishuFrameHex("0A0103"), FeishuFrame()},
        {"header holding a varint field is dropped", base + FeishuFrameHex("2A0408011201") + header, seq3kv},
        {"header with a cut-off field is dropped", base + FeishuFrameHex("2A020A05") + header, seq3kv},
        {"header fields other than 1 and 2 are ignored", base + FeishuFrameHex("2A091A0178") + FeishuFrameHex("0A016B120176"), seq3kv},
        {"invalid UTF-8 empties only its string", base + FeishuFrameHex("3201FF") + FeishuFrameHex("3A0174"),
         FeishuFrameWith([](FeishuFrame &f) {
             // The lone FF is not valid UTF-8, so payloadEncoding stays empty, yet reading goes on
             // and the next field still arrives.
             f.seqID = 3;
             f.payloadType = "t";
         })},
        {"a repeated field overwrites", base + FeishuFrameHex("0809"), FeishuFrameWith([](FeishuFrame &f) { f.seqID = 9; })},
        {"service takes the low 32 bits", FeishuFrameHex("18FFFFFFFF0F"), FeishuFrameWith([](FeishuFrame &f) { f.service = -1; })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = FeishuFrame::decode(c.bytes);
        // Must be fatal: the comparison below dereferences both sides.
        ASSERT_EQ(decoded.has_value(), c.expected.has_value());
        if (decoded) {
            EXPECT_TRUE(*decoded == *c.expected);
        }
    }
}

TEST(FeishuFrameTest, HeaderValueTakesTheFirstExactKey)
{
    const auto frame = FeishuFrameWith([](FeishuFrame &f) { f.headers = {{"type", "event"}, {"type", "ping"}}; });
    EXPECT_EQ(frame.headerValue("type"), QString("event"));
    EXPECT_EQ(frame.headerValue("Type"), std::nullopt);
    // Header bytes that are empty still decode, to a header with an empty key and value.
    EXPECT_EQ(ProtoReader::decodeHeader({}), FeishuHeader());
}

// Random and cut-off input never crashes, and whatever decodes survives a round trip; a
// frame cut inside one of its fields never decodes.
TEST(FeishuFrameTest, RandomAndTruncatedInputDecodesWholeOrNotAtAll)
{
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    QRandomGenerator random(31);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes(random.bounded(40), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = static_cast<char>(random.bounded(256));
        if (const auto frame = FeishuFrame::decode(bytes)) {
            // Frames are compared, not bytes, because skipped unknown fields are not written again
            // and the encoding may differ from the input.
            EXPECT_TRUE(FeishuFrame::decode(frame->encode()) == frame) << bytes.toHex().constData();
        }
    }
    const auto full = FeishuFrameWith([](FeishuFrame &f) {
        f.seqID = 1;
        f.headers = {{"type", "event"}};
        f.payload = R"({"a":1})";
    });
    const QByteArray encoded = full.encode();
    // Cuts that end exactly after a whole field give that shorter frame; every other cut fails.
    const QList<qsizetype> fieldEnds = {2, 4, 6, 8, 8 + 2 + 13};
    for (qsizetype length = 1; length < encoded.size(); ++length) {
        const auto decoded = FeishuFrame::decode(encoded.left(length));
        EXPECT_EQ(decoded.has_value(), fieldEnds.contains(length)) << "cut at " << length;
    }
}

} // namespace
