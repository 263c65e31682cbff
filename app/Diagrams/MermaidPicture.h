#pragma once

#include <QImage>
#include <optional>

// What a live diagram block shows: the renderer's picture of the diagram's page at the
// block's width, and the height the page reported.
struct MermaidPicture
{
    // Null when the page showed nothing.
    QImage image;
    std::optional<double> reportedHeight;
    // Nothing is known of the page: the renderer failed it.
    bool failed = false;
};
