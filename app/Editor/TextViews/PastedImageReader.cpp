#include "Editor/TextViews/PastedImageReader.h"

#include "Core/Extensions/PathKit.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/RootFiles.h"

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
// Enough of a file's beginning for every image reader to tell its format.
constexpr qint64 leadingBytes = 64 * 1024;

enum class NameSays { picture, other, nothing };

// Asks the name alone: a file's type is looked up by its extension, never by opening it.
NameSays whatTheNameSays(const QString &path)
{
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(PathKit::lastPathComponent(path));
    if (types.isEmpty())
        return NameSays::nothing;
    return types.constFirst().name().startsWith(QStringLiteral("image/")) ? NameSays::picture : NameSays::other;
}

bool isPictureByContent(const QString &path)
{
    QByteArray head;
    try {
        head = RootFiles::readLeadingBytes(path, leadingBytes);
    } catch (const FileError &) {
        // Gone, unreadable, or a pipe or folder since it was asked about: no picture.
        return false;
    }
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).canRead();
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

QStringList namedFiles(const QMimeData &clipboard)
{
    QStringList paths;
    for (const QUrl &url : clipboard.urls()) {
        if (url.isLocalFile() && whatTheNameSays(url.toLocalFile()) != NameSays::other)
            paths.append(url.toLocalFile());
    }
    return paths;
}

QStringList pictureFiles(const QStringList &files)
{
    QStringList pictures;
    for (const QString &path : files) {
        // Asked without opening: a pipe would hold this thread until a writer came. A folder,
        // pipe, socket or device is no picture, whatever its name says, so a paste of one
        // alone pastes its text.
        const std::optional<FileKit::EntryKind> kind = RootFiles::kindAt(path);
        if (kind && *kind != FileKit::EntryKind::file)
            continue;
        // A picture's name that leads nowhere goes on, for the import to say it is gone.
        if (whatTheNameSays(path) == NameSays::picture || (kind && isPictureByContent(path)))
            pictures.append(path);
    }
    return pictures;
}

ClipboardPictures read(const QMimeData &clipboard)
{
    ClipboardPictures pictures;
    if (const QByteArray png = clipboard.data(pngType); !png.isEmpty())
        pictures.candidates.append({png, "PNG", {}});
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
    pictures.files = namedFiles(clipboard);
    return pictures;
}

bool mayHoldImages(const QMimeData &clipboard)
{
    if (clipboard.hasImage())
        return true;
    const QStringList formats = clipboard.formats();
    return std::any_of(formats.cbegin(), formats.cend(),
                       [](const QString &format) { return format.startsWith(QStringLiteral("image/")); })
        || !namedFiles(clipboard).isEmpty();
}

std::optional<QByteArray> encodedPng(const QList<UnencodedPicture> &candidates)
{
    for (const UnencodedPicture &candidate : candidates) {
        const QImage image = candidate.image.isNull()
            ? QImage::fromData(candidate.bytes, candidate.format.isEmpty() ? nullptr : candidate.format.constData())
            : candidate.image;
        if (image.isNull())
            continue;
        if (candidate.format == "PNG")
            return candidate.bytes;
        if (const auto png = pngData(image))
            return png;
    }
    return std::nullopt;
}

} // namespace PastedImageReader
