/*
 * Compares an emoji drawn through the glyph class with the same text drawn straight by QPainter,
 * then counts the pictures the class caches. Both drawings go onto equal white canvases, so their
 * bounds and mean colour difference can be compared pixel by pixel.
 */
#include "DesignSystem/DSEmojiGlyph.h"
#include "DesignSystem/DSFonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString tagGlyph = QStringLiteral("\U0001F3F7\uFE0F");

QImage canvas(qreal ratio)
{
    // Ratio 2 gives 80 by 60 pixels for the same 40 by 30 logical units, so callers keep one set
    // of coordinates.
    QImage image(QSize(40, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

// The pixels that are not the white background.
QRect drawnBounds(const QImage &image)
{
    // A null rectangle united with a pixel becomes that pixel, and an all-white image returns an
    // empty one. Bounds are in device pixels.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The mean difference of every colour channel, 0 to 1.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // One pixel turned from white to black on a 40 by 30 canvas gives 1/1200, so a limit of 0.01
    // allows 12 such pixels.
    return sum / (3.0 * 255.0 * a.width() * a.height());
}

TEST(DSEmojiGlyphTest, DrawsAndMeasuresAsTextDoesAtEveryPixelRatio)
{
    const QFont font = DS::Fonts::ui(11);
    const DSEmojiGlyph glyph(tagGlyph, font);
    EXPECT_EQ(glyph.advance(), QFontMetricsF(font).horizontalAdvance(tagGlyph));
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QRectF rect(4, 2, glyph.advance(), 26);
        QImage asText = canvas(ratio);
        {
            QPainter painter(&asText);
            painter.setFont(font);
            painter.setPen(Qt::darkBlue);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, tagGlyph);
        }
        QImage asPicture = canvas(ratio);
        // The second pass repeats font, ratio and colour, for which the next test expects no new
        // picture.
        for (int drawn = 0; drawn < 2; ++drawn) {
            QPainter painter(&asPicture);
            painter.setPen(Qt::darkBlue);
            glyph.draw(painter, rect);
        }
        // Two blank canvases would match each other, so the comparison needs this first.
        ASSERT_FALSE(drawnBounds(asText).isEmpty()) << "the glyph draws something";
        EXPECT_EQ(drawnBounds(asPicture), drawnBounds(asText));
        // Blending through a picture may round an edge pixel differently, nothing more.
        EXPECT_LT(meanDifference(asPicture, asText), 0.01);
    }
}

TEST(DSEmojiGlyphTest, MakesOnePicturePerFontRatioAndColour)
{
    const DSEmojiGlyph glyph(tagGlyph, DS::Fonts::ui(17));
    // The count is shared by all glyphs, so only its growth is checked: four draws in two colours
    // add two.
    const int before = DSEmojiGlyph::cachedPictureCount();
    QImage image = canvas(1);
    QPainter painter(&image);
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::red), QColor(Qt::blue), QColor(Qt::blue)}) {
        painter.setPen(colour);
        glyph.draw(painter, QRectF(0, 0, 30, 30));
    }
    EXPECT_EQ(DSEmojiGlyph::cachedPictureCount(), before + 2);
}

} // namespace
