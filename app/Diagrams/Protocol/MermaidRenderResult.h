#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// The diagram renderer's answer to one request.
struct MermaidRenderResult
{
    // The picture as PNG, with `scale` pixels per point; empty when the page gave none.
    QByteArray png;
    double scale = 1;
    // The content height the page last reported, in points, when it reported one.
    std::optional<double> reportedHeight;
    // The SVG the page posted once it had rendered the source; empty when it posted none.
    QString svg;

    // The picture, `scale` pixels to a point; null without one.
    QImage image() const;

    QByteArray encode() const;
    // Nothing for bytes that are no result.
    static std::optional<MermaidRenderResult> decode(const QByteArray &payload);
};
