#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The one way images of attachments are read, for thumbnails and the viewer alike: opened
// through the media gate, told by their content (the name's suffix is only a hint), upright
// (orientation applied), in full colour (32 bits a pixel, whatever the file stores) and, when
// asked, decoded straight at a bounded size instead of in full. Qt's readers cover the usual
// formats; HEIF photos, for which Qt has no reader here, go through libheif. Blocking: call
// it off the main thread.
namespace ImageFileReader {

// The largest side an image is decoded at to be copied: a photo larger than Qt decodes in
// full (128 MB of pixels) is copied at this size instead of not at all.
inline constexpr int copySide = 4096;

// The image, scaled down to fit `maxSide` by `maxSide` pixels when `maxSide` > 0 (never
// enlarged), decoded at that size; a null image when the file cannot be read as an image.
// Without a bound the whole image is decoded, which Qt refuses beyond 128 MB of pixels:
// whatever shows or copies an image asks for the size it needs.
QImage read(const QString &path, int maxSide = 0);

// The image, scaled down only as far as it still covers `size` on both sides (for a tile it
// is then cropped to); a null image when the file cannot be read as an image.
QImage readCovering(const QString &path, QSize size);

// `image` in 32 bits a pixel (RGB32, or premultiplied ARGB32 when it has transparency),
// scaled smoothly to `size`. Qt scales a 1-bit or palette image
// within its own colours, which turns a picture into noise.
QImage scaled(const QImage &image, QSize size);

} // namespace ImageFileReader
