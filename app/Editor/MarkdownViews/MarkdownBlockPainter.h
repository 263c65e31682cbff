#pragma once

#include "Editor/MarkdownViews/MarkdownBlockBox.h"

class QPainter;

// Draws the painted blocks of a rendered body (everything but child widgets), in the
// colours the box was built with.
namespace MarkdownBlockPainter {

void paint(QPainter &painter, const MarkdownBlockBox &box, qreal devicePixelRatio);

// A rounded box filled with `fill` and outlined 0.8 wide in `outline` (the code box, the
// table frame, the callout).
void paintRoundedBox(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &outline);

} // namespace MarkdownBlockPainter
