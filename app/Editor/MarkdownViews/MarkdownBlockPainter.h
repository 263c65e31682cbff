#pragma once

#include "Editor/MarkdownViews/MarkdownBlockBox.h"

class QPainter;

// Draws the painted blocks of a rendered body (everything but child widgets), in the
// colours the box was built with.
namespace MarkdownBlockPainter {

void paint(QPainter &painter, const MarkdownBlockBox &box, qreal devicePixelRatio);

// A rounded box filled with `fill` and outlined 0.8 wide in `outline` (the code box, the
// table frame, the callout). Over an opaque fill the outline is drawn in the opaque colour it
// shows as there: Qt hands a translucent outline down a tall box to its pool threads.
void paintRoundedBox(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &outline);

} // namespace MarkdownBlockPainter
