#include "Editor/TextViews/PastedImageReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>

namespace PastedImageReader {
namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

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

ClipboardPictures read(const QMimeData &clipboard)
{
    ClipboardPictures pictures;
    pictures.png = clipboard.data(pngType);
    if (!pictures.png.isEmpty())
        return pictures;
    if (const QByteArray tiff = clipboard.data(tiffType); !tiff.isEmpty())
        pictures.candidates.append({tiff, "TIFF", {}});
    QList<UnencodedPicture> encoded;
    for (const QString &format : clipboard.formats()) {
        if (format.startsWith(QStringLiteral("image/")) && format != pngType && format != tiffType) {
            if (const QByteArray bytes = clipboard.data(format); !bytes.isEmpty())
                encoded.append({bytes, {}, {}});
        }
    }
    // A picture object is asked for only when no encoded bytes stand beside it: a system
    // clipboard makes it by decoding those very bytes, here on the main thread.
    if (encoded.isEmpty() && clipboard.hasImage())
        pictures.candidates.append({{}, {}, qvariant_cast<QImage>(clipboard.imageData())});
    pictures.candidates.append(encoded);
    pictures.files = imageFilePaths(clipboard);
    return pictures;
}

bool mayHoldImages(const QMimeData &clipboard)
{
    if (clipboard.hasImage())
        return true;
    const QStringList formats = clipboard.formats();
    return std::any_of(formats.cbegin(), formats.cend(),
                       [](const QString &format) { return format.startsWith(QStringLiteral("image/")); })
        || !imageFilePaths(clipboard).isEmpty();
}

std::optional<QByteArray> encodedPng(const QList<UnencodedPicture> &candidates)
{
    for (const UnencodedPicture &candidate : candidates) {
        const QImage image = candidate.image.isNull()
            ? QImage::fromData(candidate.bytes, candidate.format.isEmpty() ? nullptr : candidate.format.constData())
            : candidate.image;
        if (const auto png = pngData(image))
            return png;
    }
    return std::nullopt;
}

QList<PastedImageAttachment> images(const QMimeData &clipboard)
{
    const ClipboardPictures pictures = read(clipboard);
    if (!pictures.png.isEmpty())
        return {PastedImageAttachment::png(pictures.png)};
    if (const auto png = encodedPng(pictures.candidates))
        return {PastedImageAttachment::png(*png)};
    QList<PastedImageAttachment> files;
    for (const QString &path : pictures.files)
        files.append(PastedImageAttachment::file(path));
    return files;
}

} // namespace PastedImageReader
