/*
 * Turns a diagram request into a CBOR map and back. encode and decode rely on the same keys and
 * kind names, so the two ends of the pipe must agree on them. decode checks types and ranges and
 * gives nothing when a check fails, rather than a half-filled request.
 */
#include "Diagrams/Protocol/MermaidRenderRequest.h"

#include <QCborMap>
#include <QCborValue>

namespace {

// Whatever is not a snapshot is written as "picture", so a further kind needs its own name here
// and its own branch in decode.
QString mermaidRequestKindName(MermaidRenderRequest::Kind kind)
{
    return kind == MermaidRenderRequest::Kind::snapshot ? QStringLiteral("snapshot") : QStringLiteral("picture");
}

} // namespace

QByteArray MermaidRenderRequest::encode() const
{
    QCborMap map;
    map.insert(QStringLiteral("kind"), mermaidRequestKindName(kind));
    map.insert(QStringLiteral("source"), source);
    map.insert(QStringLiteral("cachedSvg"), cachedSvg);
    map.insert(QStringLiteral("width"), width);
    map.insert(QStringLiteral("scale"), scale);
    return QCborValue(map).toCbor();
}

std::optional<MermaidRenderRequest> MermaidRenderRequest::decode(const QByteArray &payload)
{
    const QCborValue value = QCborValue::fromCbor(payload);
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    const QCborValue kind = map.value(QStringLiteral("kind"));
    const QCborValue source = map.value(QStringLiteral("source"));
    const QCborValue width = map.value(QStringLiteral("width"));
    const QCborValue scale = map.value(QStringLiteral("scale"));
    if (!kind.isString() || !source.isString() || !width.isInteger() || !(scale.isDouble() || scale.isInteger()))
        return std::nullopt;
    MermaidRenderRequest request;
    if (kind.toString() == mermaidRequestKindName(Kind::snapshot))
        request.kind = Kind::snapshot;
    else if (kind.toString() != mermaidRequestKindName(Kind::picture))
        return std::nullopt;
    request.source = source.toString();
    // Not among the required fields: a missing or non-string value reads as an empty string, which
    // means no cached SVG.
    request.cachedSvg = map.value(QStringLiteral("cachedSvg")).toString();
    request.width = int(width.toInteger());
    // The range test below is negated as a whole so that a NaN scale, for which both comparisons
    // are false, is refused too.
    request.scale = scale.toDouble();
    // A page a few points wide or a picture of no pixels is nobody's request.
    if (request.width < 16 || request.width > 8192 || !(request.scale > 0 && request.scale <= 8))
        return std::nullopt;
    return request;
}
