#pragma once

#include "Editor/TextViews/PastedImageAttachment.h"

#include <QImage>
#include <optional>

class QMimeData;

// The images a clipboard holds, read the same way by every editor: PNG bytes as they are,
// else TIFF, else any image that decodes (each as PNG), else the image files it names. Bytes
// that do not decode are no image, whatever type they are offered as.
// Nothing here that the main thread calls touches a file: a named file is judged by its
// name there, and one whose name tells nothing is looked at on a worker (pictureFiles).
namespace PastedImageReader {

// Picture data of a clipboard still to be decoded and turned into PNG: bytes in a format
// (empty: found from the bytes; "PNG": handed on as they are once they decode) or a picture
// object. Plain values, so the work can leave the main thread.
struct UnencodedPicture {
    QByteArray bytes;
    QByteArray format;
    QImage image;
};

// What a clipboard holds, read without decoding any picture or opening any file: the picture
// data to try in order, PNG bytes first (the first that decodes is the image); else, or when
// none decodes, the files it names that may be pictures (namedFiles).
struct ClipboardPictures {
    QList<UnencodedPicture> candidates;
    QStringList files;
};

ClipboardPictures read(const QMimeData &clipboard);
// Whether a paste may give images, told from the clipboard's formats and the names of the
// files it names alone.
bool mayHoldImages(const QMimeData &clipboard);
// The first candidate that decodes, as PNG (PNG bytes as they are); nothing when none does.
// Decodes and encodes: slow for a large picture, so not on the main thread.
std::optional<QByteArray> encodedPng(const QList<UnencodedPicture> &candidates);
// The local files the clipboard names that may be pictures, in order: those a picture's name
// (by its extension) and those whose name tells nothing (no or an unknown extension). Asks
// nothing of the file system.
QStringList namedFiles(const QMimeData &clipboard);
// The files of namedFiles() that go to the host as pictures, in order: those named as
// pictures, and of the others each that an image reader takes by its first bytes. A folder,
// pipe, device or socket is left out, whatever its name, and never opened. Reads files: not
// on the main thread.
QStringList pictureFiles(const QStringList &files);
std::optional<QByteArray> pngData(const QImage &image);

} // namespace PastedImageReader
