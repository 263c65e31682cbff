/*
 * Fills an RGB image with one colour, encodes it as HEVC and writes it to the path. The result is
 * false when a step fails, for instance when libheif has no HEVC encoder.
 */
#pragma once

#include <QColor>
#include <QFile>
#include <QSize>
#include <QString>
#include <libheif/heif.h>

// Encodes a HEIC photo of one colour with libheif, as a phone would write one.
inline bool writeTestHeic(const QString &path, QSize size, QColor color)
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    // The chain stops at the first failure, so encoder or image may still be null when the cleanup
    // below checks them.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
                   .code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, size.width(), size.height(), 8).code
            == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Rows start stride bytes apart, which may be more than width * 3 because of
                // padding; a pixel takes 3 bytes, so x = 2 begins 6 bytes into its row.
                uint8_t *p = pixels + y * stride + x * 3;
                p[0] = uint8_t(color.red());
                p[1] = uint8_t(color.green());
                p[2] = uint8_t(color.blue());
            }
        }
        heif_encoder_set_lossy_quality(encoder, 90);
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}
