/*
 * Compares two ways of painting the same shadow. Each case is drawn once layer by layer and once
 * from the shared picture, on equal white images, and the two are then compared pixel by pixel. A
 * small difference is allowed, and a separate probe makes sure that a shadow was drawn.
 */
#include "DesignSystem/DSShadow.h"
#include "DesignSystem/DSShadowPicture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The shape and radius are in logical units; the ratio is the number of image pixels to one unit.
struct Case {
    const char *name;
    QRectF shape;
    qreal cornerRadius;
    qreal ratio;
};

QImage drawn(const Case &shadowCase, bool fromPicture)
{
    // The size is in pixels, so ratio 2 gives 320 × 240, while the device pixel ratio set next
    // lets the painter keep using the 160 × 120 logical coordinates.
    QImage image(QSize(160, 120) * shadowCase.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(shadowCase.ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    const DS::ShadowStyle style{QColor(0, 0, 0, 60), 10, 5};
    if (fromPicture)
        DS::ShadowPicture::paint(painter, style, shadowCase.shape, shadowCase.cornerRadius, shadowCase.ratio);
    else
        style.paint(painter, shadowCase.shape, shadowCase.cornerRadius);
    // The view's own surface, as every caster draws it over its shadow.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Covers whatever either way painted under the shape, so that only the visible shadow around
    // it is compared.
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(shadowCase.shape, shadowCase.cornerRadius, shadowCase.cornerRadius);
    return image;
}

// The largest difference of any colour channel, 0 to 255.
int largestDifference(const QImage &a, const QImage &b)
{
    // Both images must have the same size, as the loops take their bounds from the first alone.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The shared picture stretched to any shape looks like the shadow drawn layer by layer.
TEST(DSShadowPictureTest, LooksLikeTheLayeredShadowAtAnySize)
{
    const Case cases[] = {
        {"a card", QRectF(20, 20, 120, 70), 12, 1},
        {"a card at twice the pixels", QRectF(20, 20, 120, 70), 12, 2},
        {"a round button", QRectF(60, 30, 28, 28), 14, 1},
        {"a shape smaller than the picture's corners", QRectF(60, 30, 12, 12), 14, 1},
        {"a fractional place", QRectF(20.5, 20.25, 99.5, 60), 8, 1},
    };
    for (const Case &shadowCase : cases) {
        SCOPED_TRACE(shadowCase.name);
        const QImage layered = drawn(shadowCase, false);
        const QImage picture = drawn(shadowCase, true);
        EXPECT_LE(largestDifference(layered, picture), 12);
        // Two images without a shadow would also match, so this looks 3 units below the shape's
        // middle. pixel() counts image pixels, hence the ratio: the first card is read at (80,
        // 93), the same card at ratio 2 at (160, 186).
        EXPECT_LT(qGray(picture.pixel(QPoint(int(shadowCase.shape.center().x() * shadowCase.ratio),
                                             int((shadowCase.shape.bottom() + 3) * shadowCase.ratio)))),
                  255)
            << "shaded below the shape";
    }
}

} // namespace
