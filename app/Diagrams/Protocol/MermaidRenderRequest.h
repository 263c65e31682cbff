#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the application asks its diagram renderer for: a picture of one diagram's page.
struct MermaidRenderRequest
{
    enum class Kind {
        // A live block's picture, at the block's width and the screen's pixels per point:
        // taken as soon as the page shows its diagram or its error, and the error page
        // stands in for a missing template.
        picture,
        // An image export's snapshot: the page is given time until the diagram itself has
        // appeared, 600 points wide at twice the pixels; no template, no image.
        snapshot,
    };

    Kind kind = Kind::picture;
    QString source;
    // The SVG the page rendered earlier for `source`, shown through the "svg" page instead;
    // empty when there is none.
    QString cachedSvg;
    int width = 600;
    double scale = 2;

    QByteArray encode() const;
    // Nothing for bytes that are no request.
    static std::optional<MermaidRenderRequest> decode(const QByteArray &payload);
};
