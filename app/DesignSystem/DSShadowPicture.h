#pragma once

#include "DesignSystem/DSShadow.h"

#include <QRectF>

class QPainter;

// A shadow drawn from one small picture per style, corner radius and pixel ratio, shared by
// every view that casts it: the picture's corners are drawn as they are and its edges
// stretched, so a shape of any size costs eight image draws instead of layered outlines, a
// blur or a graphics effect on every frame. The shape itself stays clear: the view draws
// its own surface there.
namespace DS::ShadowPicture {

void paint(QPainter &painter, const ShadowStyle &style, const QRectF &shape, qreal cornerRadius,
           qreal devicePixelRatio);

} // namespace DS::ShadowPicture
