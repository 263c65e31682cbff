#include "Editor/Media/ImageFileReader.h"
#include "support/TempRoot.h"

#include <QImage>
#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace {

// Encodes a HEIC file of the given size and colour with libheif, as a phone would write one.
bool writeHeic(const QString &path, QSize size, QColor color)
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    heif_image *image = nullptr;
    if (ok)
        ok = heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
                 .code
            == heif_error_Ok;
    if (ok)
        ok =
            heif_image_add_plane(image, heif_channel_interleaved, size.width(), size.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                uint8_t *p = pixels + y * stride + x * 3;
                p[0] = uint8_t(color.red());
                p[1] = uint8_t(color.green());
                p[2] = uint8_t(color.blue());
            }
        }
        heif_encoder_set_lossy_quality(encoder, 90);
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok;
    }
    if (ok)
        ok = heif_context_write_to_file(context, path.toLocal8Bit().constData()).code == heif_error_Ok;
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

TEST(ImageFileReader, DecodesAHeicPhotoAtTheAskedBound)
{
    TempRoot root;
    const QString path = root.filePath(QStringLiteral("IMG_0001.HEIC"));
    ASSERT_TRUE(writeHeic(path, QSize(400, 200), QColor(200, 30, 40)));

    const QImage thumbnail = ImageFileReader::read(path, 150);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), QSize(150, 75));
    const QColor centre = thumbnail.pixelColor(75, 37);
    EXPECT_NEAR(centre.red(), 200, 12);
    EXPECT_NEAR(centre.green(), 30, 12);
    EXPECT_NEAR(centre.blue(), 40, 12);
    EXPECT_EQ(ImageFileReader::read(path).size(), QSize(400, 200));
}

TEST(ImageFileReader, ReadsOtherFormatsBoundedAndGivesNothingForOtherFiles)
{
    TempRoot root;
    QImage tall(120, 480, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    ASSERT_TRUE(tall.save(root.filePath(QStringLiteral("TALL.PNG")), "PNG"));
    root.write(QStringLiteral("broken.heic"), QByteArray("not a picture"));
    root.write(QStringLiteral("notes.txt"), QByteArray("plain text"));

    EXPECT_EQ(ImageFileReader::read(root.filePath(QStringLiteral("TALL.PNG")), 150).size(), QSize(37, 150));
    EXPECT_EQ(ImageFileReader::read(root.filePath(QStringLiteral("TALL.PNG")), 1000).size(), QSize(120, 480));
    EXPECT_TRUE(ImageFileReader::read(root.filePath(QStringLiteral("broken.heic")), 150).isNull());
    EXPECT_TRUE(ImageFileReader::read(root.filePath(QStringLiteral("notes.txt"))).isNull());
    EXPECT_TRUE(ImageFileReader::read(root.filePath(QStringLiteral("missing.png"))).isNull());
}

} // namespace
