/*
 * Carries the renderer's answer as a CBOR map and turns its PNG bytes into an image. The PNG stays
 * encoded until image is called, so decode does not tell whether it holds a readable picture.
 */
#include "Diagrams/Protocol/MermaidRenderResult.h"

#include <QCborMap>
#include <QCborValue>

QImage MermaidRenderResult::image() const
{
    // A PNG 1200 pixels wide at scale 2 gives an image 600 points wide. Empty or unreadable bytes
    // leave it null.
    QImage image;
    if (!png.isEmpty() && image.loadFromData(png, "PNG"))
        image.setDevicePixelRatio(scale);
    return image;
}

QByteArray MermaidRenderResult::encode() const
{
    QCborMap map;
    map.insert(QStringLiteral("png"), png);
    map.insert(QStringLiteral("scale"), scale);
    // The key is left out when there is no height, so the reader can tell "none reported" from a
    // height of 0.
    if (reportedHeight)
        map.insert(QStringLiteral("reportedHeight"), *reportedHeight);
    map.insert(QStringLiteral("svg"), svg);
    return QCborValue(map).toCbor();
}

std::optional<MermaidRenderResult> MermaidRenderResult::decode(const QByteArray &payload)
{
    const QCborValue value = QCborValue::fromCbor(payload);
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    const QCborValue png = map.value(QStringLiteral("png"));
    const QCborValue scale = map.value(QStringLiteral("scale"));
    const QCborValue svg = map.value(QStringLiteral("svg"));
    if (!png.isByteArray() || !(scale.isDouble() || scale.isInteger()) || !svg.isString())
        return std::nullopt;
    MermaidRenderResult result;
    result.png = png.toByteArray();
    result.scale = scale.toDouble();
    result.svg = svg.toString();
    // Optional: a height that is absent or not a number counts as not reported and does not spoil
    // the result.
    const QCborValue height = map.value(QStringLiteral("reportedHeight"));
    if (height.isDouble() || height.isInteger())
        result.reportedHeight = height.toDouble();
    // Refuses zero, negative and NaN scales, since image uses the scale as its device pixel ratio.
    if (!(result.scale > 0))
        return std::nullopt;
    return result;
}
