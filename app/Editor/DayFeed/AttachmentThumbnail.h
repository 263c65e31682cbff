#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A picture file read for a small tile: decoded straight at about the tile's size (never
// whole), turned upright, cropped to fill it. Reads the file: call it off the main thread.
namespace AttachmentThumbnail {

// A null image when the file is missing or does not decode.
QImage read(const QString &path, QSize pixelSize);

} // namespace AttachmentThumbnail
