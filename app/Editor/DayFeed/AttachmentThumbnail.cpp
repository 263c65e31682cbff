#include "Editor/DayFeed/AttachmentThumbnail.h"

#include "Editor/Media/ImageFileReader.h"

namespace AttachmentThumbnail {

QImage read(const QString &path, QSize pixelSize)
{
    // The attachments' one reader, so every format a card shows (HEIC included) has a tile.
    const QImage image = ImageFileReader::readCovering(path, pixelSize);
    if (image.isNull() || pixelSize.isEmpty())
        return image;
    const QImage filled = image.scaled(pixelSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy((filled.width() - pixelSize.width()) / 2, (filled.height() - pixelSize.height()) / 2,
                       pixelSize.width(), pixelSize.height());
}

} // namespace AttachmentThumbnail
