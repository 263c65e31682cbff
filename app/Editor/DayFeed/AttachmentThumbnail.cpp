#include "Editor/DayFeed/AttachmentThumbnail.h"

#include <QImageReader>

#include <algorithm>

namespace AttachmentThumbnail {

QImage read(const QString &path, QSize pixelSize)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize source = reader.size();
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (source.isValid() && !pixelSize.isEmpty()) {
        // Decoded sizes are before turning upright.
        const QSize target = turned ? pixelSize.transposed() : pixelSize;
        const qreal scale =
            std::min(1.0, std::max(qreal(target.width()) / source.width(), qreal(target.height()) / source.height()));
        reader.setScaledSize(
            QSize(std::max(1, qRound(source.width() * scale)), std::max(1, qRound(source.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull() || pixelSize.isEmpty())
        return image;
    const QImage filled = image.scaled(pixelSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy((filled.width() - pixelSize.width()) / 2, (filled.height() - pixelSize.height()) / 2,
                       pixelSize.width(), pixelSize.height());
}

} // namespace AttachmentThumbnail
