/*
 * Tests the two layers of talk with the renderer program: frames that cut a byte stream into
 * messages, and the CBOR form of requests and results inside them. The first test feeds frames in
 * pieces and takes them out again. The second encodes and decodes messages, then spoils them one
 * field at a time and expects an empty optional rather than a half-filled value.
 */
#include "Diagrams/Protocol/MermaidFrameStream.h"
#include "Diagrams/Protocol/MermaidRenderRequest.h"
#include "Diagrams/Protocol/MermaidRenderResult.h"

#include <QCborMap>
#include <QCborValue>
#include <gtest/gtest.h>

// Frames arrive in whatever pieces the pipe delivers them: split inside the header, inside
// the payload, several in one read. A header announcing more than any answer holds stops the
// stream rather than waiting for gigabytes.
TEST(MermaidRenderProtocolTest, FramesComeWholeFromAnyPiecesAndAnOversizedOneStopsTheStream)
{
    // The empty payload must come out as a frame of its own, not be taken for "nothing there yet".
    // The long one spans many pieces of 4096 bytes.
    const QByteArray payloads[] = {QByteArray("first"), QByteArray(), QByteArray(70000, 'x')};
    QByteArray wire;
    for (const QByteArray &payload : payloads)
        wire += MermaidFrameStream::frame(payload);
    // Pieces of 1 and 3 bytes split the four-byte header; the last size hands over the whole wire
    // in one go.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096), wire.size()}) {
        MermaidFrameStream stream;
        QList<QByteArray> taken;
        for (qsizetype at = 0; at < wire.size(); at += piece) {
            stream.append(wire.mid(at, piece));
            // One append can complete several frames, so they are drained until none is left.
            while (std::optional<QByteArray> frame = stream.takeFrame())
                taken.append(*frame);
        }
        EXPECT_EQ(taken, QList<QByteArray>(std::begin(payloads), std::end(payloads))) << piece;
        EXPECT_FALSE(stream.isCorrupt());
    }

    MermaidFrameStream stream;
    // The header announces 2147483647 bytes. The good frame behind it must not be read, as nothing
    // tells where the next frame would begin.
    stream.append(QByteArray("\x7f\xff\xff\xff", 4) + MermaidFrameStream::frame("after"));
    EXPECT_FALSE(stream.takeFrame().has_value());
    EXPECT_TRUE(stream.isCorrupt());
    // The stop is final: a well-formed frame appended later is not taken either.
    stream.append(MermaidFrameStream::frame("more"));
    EXPECT_FALSE(stream.takeFrame().has_value());
}

TEST(MermaidRenderProtocolTest, RequestsAndResultsReadBackAsWrittenAndAnythingElseIsRefused)
{
    MermaidRenderRequest request;
    request.kind = MermaidRenderRequest::Kind::snapshot;
    request.source = QStringLiteral("graph TD\n  甲-->乙");
    request.cachedSvg = QStringLiteral("<svg/>");
    request.width = 480;
    request.scale = 1.5;
    const std::optional<MermaidRenderRequest> read = MermaidRenderRequest::decode(request.encode());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->kind, request.kind);
    EXPECT_EQ(read->source, request.source);
    EXPECT_EQ(read->cachedSvg, request.cachedSvg);
    EXPECT_EQ(read->width, 480);
    EXPECT_EQ(read->scale, 1.5);

    MermaidRenderResult result;
    result.png = QByteArray("\x89PNG", 4);
    result.scale = 2;
    result.reportedHeight = 123.5;
    result.svg = QStringLiteral("<svg>甲</svg>");
    const std::optional<MermaidRenderResult> answer = MermaidRenderResult::decode(result.encode());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->png, result.png);
    EXPECT_EQ(answer->scale, 2);
    EXPECT_EQ(answer->reportedHeight, std::optional<double>(123.5));
    EXPECT_EQ(answer->svg, result.svg);
    // A missing height must stay missing after the round trip and not turn into 0.
    result.reportedHeight.reset();
    EXPECT_FALSE(MermaidRenderResult::decode(result.encode())->reportedHeight.has_value());

    // Starts from the valid request above and replaces a single key, so a refusal can only be due
    // to that value.
    const auto requestWith = [&](const QString &key, const QCborValue &value) {
        QCborMap map = QCborValue::fromCbor(request.encode()).toMap();
        map.insert(key, value);
        return QCborValue(map).toCbor();
    };
    // Zero width and zero scale are refused along with wrong types, as neither leaves a picture to
    // draw.
    const struct { const char *what; QByteArray bytes; } refused[] = {
        {"no CBOR", QByteArray("not a request")},
        {"no map", QCborValue(42).toCbor()},
        {"an unknown kind", requestWith(QStringLiteral("kind"), QStringLiteral("movie"))},
        {"a source that is no text", requestWith(QStringLiteral("source"), 7)},
        {"no width", requestWith(QStringLiteral("width"), QCborValue())},
        {"a width of nothing", requestWith(QStringLiteral("width"), 0)},
        {"no pixels", requestWith(QStringLiteral("scale"), 0)},
    };
    for (const auto &c : refused)
        EXPECT_FALSE(MermaidRenderRequest::decode(c.bytes).has_value()) << c.what;
    EXPECT_FALSE(MermaidRenderResult::decode(QCborValue(QStringLiteral("answer")).toCbor()).has_value());
}
