#include "Editor/TextViews/PastedImageReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace PastedImageReader {
namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

std::optional<QByteArray> pngFromBytes(const QByteArray &bytes, const char *format = nullptr)
{
    if (bytes.isEmpty())
        return std::nullopt;
    return pngData(QImage::fromData(bytes, format));
}

std::optional<QByteArray> anyImage(const QMimeData &clipboard)
{
    if (clipboard.hasImage()) {
        if (const auto png = pngData(qvariant_cast<QImage>(clipboard.imageData())))
            return png;
    }
    for (const QString &format : clipboard.formats()) {
        if (format.startsWith(QStringLiteral("image/")) && format != pngType && format != tiffType) {
            if (const auto png = pngFromBytes(clipboard.data(format)))
                return png;
        }
    }
    return std::nullopt;
}

bool isImageFile(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isDefault())
        return type.name().startsWith(QStringLiteral("image/"));
    QImageReader reader(path);
    return reader.canRead();
}

} // namespace

std::optional<QByteArray> pngData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QStringList imageFilePaths(const QMimeData &clipboard)
{
    QStringList paths;
    for (const QUrl &url : clipboard.urls()) {
        if (url.isLocalFile() && isImageFile(url.toLocalFile()))
            paths.append(url.toLocalFile());
    }
    return paths;
}

QList<PastedImageAttachment> images(const QMimeData &clipboard)
{
    const QByteArray png = clipboard.data(pngType);
    if (!png.isEmpty())
        return {PastedImageAttachment::png(png)};
    if (const auto converted = pngFromBytes(clipboard.data(tiffType), "TIFF"))
        return {PastedImageAttachment::png(*converted)};
    if (const auto converted = anyImage(clipboard))
        return {PastedImageAttachment::png(*converted)};
    QList<PastedImageAttachment> files;
    for (const QString &path : imageFilePaths(clipboard))
        files.append(PastedImageAttachment::file(path));
    return files;
}

} // namespace PastedImageReader
