#pragma once

#include "Editor/TextViews/PastedImageAttachment.h"

#include <QImage>
#include <optional>

class QMimeData;

// The images a clipboard holds, read the same way by every editor: PNG bytes as they are,
// else TIFF, else any image that decodes (each as PNG), else the image files it names.
namespace PastedImageReader {

// Picture data of a clipboard still to be turned into PNG: bytes in a format (empty: found
// from the bytes) or a picture object. Plain values, so the work can leave the main thread.
struct UnencodedPicture {
    QByteArray bytes;
    QByteArray format;
    QImage image;
};

// What a clipboard holds, read without decoding any picture: PNG bytes as they are; else
// the picture data to try in order (the first that decodes is the image); else, or when
// none decodes, the image files it names.
struct ClipboardPictures {
    QByteArray png;
    QList<UnencodedPicture> candidates;
    QStringList files;
};

ClipboardPictures read(const QMimeData &clipboard);
// Whether a paste may give images, told without reading any picture.
bool mayHoldImages(const QMimeData &clipboard);
// Decodes and encodes: slow for a large picture, so not on the main thread.
std::optional<QByteArray> encodedPng(const QList<UnencodedPicture> &candidates);
// The images `read` and `encodedPng` give together, all at once.
QList<PastedImageAttachment> images(const QMimeData &clipboard);
// The local files it names that are images, in order; recognised by their type, else by
// whether an image reader accepts them.
QStringList imageFilePaths(const QMimeData &clipboard);
std::optional<QByteArray> pngData(const QImage &image);

} // namespace PastedImageReader
