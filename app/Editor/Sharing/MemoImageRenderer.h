#pragma once

#include "Editor/Sharing/MemoImageContent.h"

#include <QByteArray>
#include <QImage>

// Draws a memo image: the export layout at a width in points, as tall as its content, two
// pixels per point, 8-bit RGBA. Main thread; nothing is shown on a screen.
class MemoImageRenderer {
public:
    // The tallest layout drawn, in points. A longer memo would ask for a bitmap of
    // gigabytes, so it gets no image at all.
    static constexpr int maximumHeight = 8192;
    static constexpr int pixelsPerPoint = 2;

    enum class Failure { none, tooTall, noBitmap };

    struct Result {
        // (width × 2) × (height × 2) pixels, device pixel ratio 2; null on failure.
        QImage image;
        Failure failure = Failure::none;
    };

    static Result render(const MemoImageContent &content, int width);
    // Whether the image is too tall already, before the diagrams without a snapshot are
    // drawn: counted as nothing, they leave the layout taller than the bound all the same.
    static bool isSurelyTooTall(const MemoImageContent &content, int width);
    // The image as PNG at 144 dpi; empty when encoding fails.
    static QByteArray pngData(const QImage &image);
};
