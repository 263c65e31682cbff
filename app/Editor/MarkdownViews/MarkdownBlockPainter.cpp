/*
 * Paints one box at a time from geometry worked out beforehand. paint() picks a routine by the
 * box's drawing mode and relies on the frame, origins and marker rectangle already stored in the
 * box, so layoutBox must have run and the frame must be set before a box arrives here. The
 * painter's state is saved and restored around the box, which leaves the helpers free to change
 * pen, brush, font and render hints.
 */
#include "Editor/MarkdownViews/MarkdownBlockPainter.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace MarkdownBlockPainter {
namespace {

constexpr qreal outlineWidth = 0.8;

void paintSymbol(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color, qreal ratio)
{
    // The icon is a square as large as the shorter side, centred in the rectangle: in one 20 wide
    // and 14 high it is 14 across and starts 3 from the left.
    const int side = qRound(qMin(rect.width(), rect.height()));
    const QPixmap pixmap = DS::Icons::tinted(name, QSize(side, side), color, ratio);
    // With no pixmap the symbol is left out and the rest of the box is still painted.
    if (pixmap.isNull())
        return;
    painter.drawPixmap(QPointF(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0), pixmap);
}

void paintItem(QPainter &painter, const MarkdownBlockBox &box, qreal ratio)
{
    if (!box.markerSymbol.isEmpty()) {
        const qreal side = box.markerFont.pointSizeF() * 96.0 / 72.0;
        const qreal lineHeight = box.text->firstLineHeight();
        const QRectF symbol(box.markerRect.left(), box.markerRect.top() + (lineHeight - side) / 2, side, side);
        paintSymbol(painter, box.markerSymbol, symbol, box.markerColor, ratio);
    } else {
        painter.setFont(box.markerFont);
        painter.setPen(box.markerColor);
        // Right alignment lines up the dots of numbers that share a marker width, and TextDontClip
        // keeps glyphs whole if they reach past the rectangle.
        painter.drawText(box.markerRect, Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, box.markerText);
    }
    box.text->draw(&painter, box.textOrigin);
}

void paintCallout(QPainter &painter, const MarkdownBlockBox &box, qreal ratio)
{
    // A pen is centred on its path, so the box shrinks by half the outline, 0.4 a side, to keep
    // the stroke inside the frame.
    const QRectF frame = box.frame.adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
    paintRoundedBox(painter, frame, 6, DS::Colors::withOpacity(box.color, 0.08), DS::Colors::withOpacity(box.color, 0.22));
    // The bar's width of 3 is counted in the layout's calloutBarGap; the two have to change
    // together.
    const QRectF bar(box.frame.left() + box.padding.left(), box.frame.top() + box.padding.top(), 3,
                     box.frame.height() - box.padding.top() - box.padding.bottom());
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::withOpacity(box.color, 0.78));
    painter.drawRoundedRect(bar, 1.5, 1.5);
    paintSymbol(painter, box.markerSymbol, box.markerRect, box.markerColor, ratio);
    box.title->draw(&painter, box.titleOrigin);
    if (box.text)
        box.text->draw(&painter, box.textOrigin);
}

} // namespace

void paintRoundedBox(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &outline)
{
    painter.setBrush(fill);
    // A default QColor is invalid but still reports full alpha, so the alpha test alone would
    // outline a quote in black.
    if (outline.isValid() && outline.alpha() > 0)
        painter.setPen(QPen(fill.alpha() == 255 ? DS::Colors::laidOver(outline, fill) : outline, outlineWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(rect, radius, radius);
}

void paint(QPainter &painter, const MarkdownBlockBox &box, qreal devicePixelRatio)
{
    using Drawing = MarkdownBlockBox::Drawing;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (box.drawing) {
    case Drawing::Text:
        box.text->draw(&painter, box.textOrigin);
        break;
    case Drawing::Item:
        paintItem(painter, box, devicePixelRatio);
        break;
    case Drawing::Quote:
        paintRoundedBox(painter, box.frame, 8, DS::Colors::elevatedBackground(), QColor());
        box.text->draw(&painter, box.textOrigin);
        break;
    case Drawing::Callout:
        paintCallout(painter, box, devicePixelRatio);
        break;
    case Drawing::CodeBox: {
        const QRectF frame = box.frame.adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
        paintRoundedBox(painter, frame, 6, DS::Colors::elevatedBackground(), DS::Colors::withOpacity(DS::Colors::border(), 0.55));
        box.text->draw(&painter, box.textOrigin);
        break;
    }
    case Drawing::Rule:
        // Smoothing would spread a line one unit high over two pixel rows when its top is
        // fractional.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(box.frame.left(), box.frame.top() + box.padding.top(), box.frame.width(), 1), box.color);
        break;
    case Drawing::Image:
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box.frame, box.image);
        break;
    case Drawing::Widget:
        break;
    }
    painter.restore();
}

} // namespace MarkdownBlockPainter
