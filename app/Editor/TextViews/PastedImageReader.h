#pragma once

#include "Editor/TextViews/PastedImageAttachment.h"

#include <QImage>
#include <optional>

class QMimeData;

// The images a clipboard holds, read the same way by every editor: PNG bytes as they are,
// else TIFF, else any image that decodes (each as PNG), else the image files it names.
namespace PastedImageReader {

QList<PastedImageAttachment> images(const QMimeData &clipboard);
// The local files it names that are images, in order; recognised by their type, else by
// whether an image reader accepts them.
QStringList imageFilePaths(const QMimeData &clipboard);
std::optional<QByteArray> pngData(const QImage &image);

} // namespace PastedImageReader
