#include "Editor/Media/ImageFileReader.h"

#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Editor/Media/MediaFileGate.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <libheif/heif.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// The size an image of a given upright size is wanted at.
using TargetSize = std::function<QSize(QSize upright)>;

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

// Qt scales a 1-bit or palette image within its own few colours, which turns a photo into
// black-and-white or dithered noise; such an image is decoded whole and scaled in full colour.
// An image whose format the reader cannot tell before decoding is taken the same way.
bool scalesInItsOwnFormat(QImage::Format format)
{
    return format != QImage::Format_Invalid && format != QImage::Format_Mono && format != QImage::Format_MonoLSB
        && format != QImage::Format_Indexed8;
}

// The file's own first bytes tell a HEIF photo, whatever its name says: phones and
// downloads name them ".jpg" as often as not.
bool holdsHeif(int fd)
{
    uint8_t head[12];
    return ::pread(fd, head, sizeof head, 0) == qint64(sizeof head)
        && heif_check_filetype(head, int(sizeof head)) != heif_filetype_no;
}

QImage readWithQt(UniqueFd fd, const QString &path, const TargetSize &target)
{
    if (::lseek(fd.get(), 0, SEEK_SET) != 0)
        return {};
    std::unique_ptr<QFile> file;
    try {
        file = MediaFileGate::asDevice(std::move(fd), path);
    } catch (const std::exception &) {
        return {};
    }
    // The name's format is only a hint: when its reader cannot read the file (a JPEG saved as
    // ".png"), the content decides.
    QImageReader reader(file.get(), QFileInfo(path).suffix().toLower().toLatin1());
    if (!reader.canRead()) {
        if (!file->seek(0))
            return {};
        reader.setDevice(file.get()); // drops the reader the name chose
        reader.setFormat({});
    }
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    if (source.isValid() && scalesInItsOwnFormat(reader.imageFormat())) {
        // The reader scales before turning upright: a quarter turn takes the size turned.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = turned ? source.transposed() : source;
        const QSize wanted = target(upright);
        if (wanted != upright)
            reader.setScaledSize(turned ? wanted.transposed() : wanted);
    }
    const QImage image = reader.read();
    return image.isNull() ? image : ImageFileReader::scaled(image, target(image.size()));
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

QImage readHeif(int fd, const QString &path, const TargetSize &target)
{
    // Read here, not by libheif from the path: what the gate opened, and never past a bound.
    QByteArray bytes;
    try {
        bytes = FileKit::readOpenFile(fd, path, ReadLimits::media);
    } catch (const std::exception &) {
        return {};
    }
    std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    if (!context)
        return {};
    heif_error error =
        heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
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
    // The result owns its pixels: they are converted out of the decoded ones, which go with
    // this scope.
    const QImage decodedPixels(pixels, width, height, stride, QImage::Format_RGBA8888);
    return ImageFileReader::scaled(decodedPixels, target(decodedPixels.size()));
}

QImage readImage(const QString &path, const TargetSize &target)
{
    UniqueFd fd(-1);
    try {
        fd = MediaFileGate::shared().open(path);
    } catch (const std::exception &) {
        return {};
    }
    if (holdsHeif(fd.get())) {
        QImage image = readHeif(fd.get(), path, target);
        if (!image.isNull())
            return image;
    }
    return readWithQt(std::move(fd), path, target);
}

} // namespace

namespace ImageFileReader {

QImage scaled(const QImage &image, QSize size)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage fullColour = image.format() == format ? image : image.convertToFormat(format);
    if (fullColour.isNull() || size == fullColour.size())
        return fullColour;
    return fullColour.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage read(const QString &path, int maxSide)
{
    return readImage(path, [maxSide](QSize upright) { return boundedSize(upright, maxSide); });
}

QImage readCovering(const QString &path, QSize size)
{
    return readImage(path, [size](QSize upright) { return coveringSize(upright, size); });
}

} // namespace ImageFileReader
