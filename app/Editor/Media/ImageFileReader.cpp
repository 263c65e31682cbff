#include "Editor/Media/ImageFileReader.h"

#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <libheif/heif.h>

#include <algorithm>
#include <memory>

namespace {

// The file for Qt's readers, open; nothing unless it is a regular file: a pipe named like a
// photo would block the decoding thread until some writer came.
std::unique_ptr<QFile> openImageFile(const QString &path)
{
    try {
        UniqueFd fd = FileKit::openRegularFile(path);
        auto file = std::make_unique<QFile>(path);
        if (!file->open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return nullptr;
        fd.release(); // the file closes it now
        return file;
    } catch (const std::exception &) {
        return nullptr;
    }
}

// A reader over the open file; the file's name still hints at its format (the content
// decides when it does not fit), as for a reader given the path.
void prepareReader(QImageReader &reader, const QString &path)
{
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoTransform(true);
}

QSize boundedSize(QSize source, int maxSide)
{
    if (maxSide <= 0 || !source.isValid() || (source.width() <= maxSide && source.height() <= maxSide))
        return source;
    const qreal scale = std::min(qreal(maxSide) / source.width(), qreal(maxSide) / source.height());
    return QSize(std::max(1, int(source.width() * scale)), std::max(1, int(source.height() * scale)));
}

// The smallest size of `source`'s shape that still covers `cover`; `source` when it is smaller.
QSize coveringSize(QSize source, QSize cover)
{
    if (!source.isValid() || cover.isEmpty())
        return source;
    const qreal scale =
        std::min(1.0, std::max(qreal(cover.width()) / source.width(), qreal(cover.height()) / source.height()));
    return QSize(std::max(1, qRound(source.width() * scale)), std::max(1, qRound(source.height() * scale)));
}

QImage readWithQt(const QString &path, int maxSide)
{
    const std::unique_ptr<QFile> file = openImageFile(path);
    if (!file)
        return {};
    QImageReader reader(file.get());
    prepareReader(reader, path);
    const QSize source = reader.size();
    if (maxSide > 0 && source.isValid()) {
        // The reader scales before turning upright, so the bound of a turned image is the same.
        const QSize target = boundedSize(source, maxSide);
        if (target != source)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (!image.isNull() && maxSide > 0 && (image.width() > maxSide || image.height() > maxSide))
        image = image.scaled(boundedSize(image.size(), maxSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

struct HeifContextDeleter {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct HeifImageDeleter {
    void operator()(heif_image *image) const { heif_image_release(image); }
};

QImage readHeif(const QString &path, int maxSide)
{
    // Read here, not by libheif from the path: only a regular file, and never past a bound.
    QByteArray bytes;
    try {
        bytes = FileKit::readFile(path, ReadLimits::media);
    } catch (const std::exception &) {
        return {};
    }
    std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    if (!context)
        return {};
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);
    if (error.code != heif_error_Ok)
        return {};
    heif_image *rawImage = nullptr;
    // libheif applies the file's rotation and mirroring while decoding.
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    std::unique_ptr<heif_image, HeifImageDeleter> decoded(rawImage);
    if (error.code != heif_error_Ok || !decoded)
        return {};
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    // The result owns its pixels (scaled straight from the decoded ones, or copied); the
    // decoded image goes with this scope.
    const QImage decodedPixels(pixels, width, height, stride, QImage::Format_RGBA8888);
    const QSize target = boundedSize(decodedPixels.size(), maxSide);
    if (target != decodedPixels.size())
        return decodedPixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return decodedPixels.copy();
}

} // namespace

namespace ImageFileReader {

bool isHeif(const QString &path)
{
    return path.endsWith(QLatin1String(".heic"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".heif"), Qt::CaseInsensitive);
}

QImage readCovering(const QString &path, QSize size)
{
    if (!isHeif(path)) {
        const std::unique_ptr<QFile> file = openImageFile(path);
        if (!file)
            return {};
        QImageReader reader(file.get());
        prepareReader(reader, path);
        const QSize source = reader.size();
        if (source.isValid() && !size.isEmpty()) {
            // The reader scales before turning upright: a quarter turn covers the size turned.
            const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
            reader.setScaledSize(coveringSize(source, turned ? size.transposed() : size));
        }
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    QImage image = read(path);
    const QSize target = coveringSize(image.size(), size);
    if (!image.isNull() && target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage read(const QString &path, int maxSide)
{
    if (isHeif(path)) {
        QImage image = readHeif(path, maxSide);
        if (!image.isNull())
            return image;
    }
    return readWithQt(path, maxSide);
}

} // namespace ImageFileReader
