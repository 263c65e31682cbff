/*
 * Paints a shadow by cutting a cached pixmap into a three by three grid and drawing the eight
 * outer cells around the shape. paint() asks shared() for the pixmap, which is rendered through
 * the style on the first request for a given look and found in a static hash afterwards. Both take
 * their measures from geometryOf(), so the cells cut out match the picture as it was rendered;
 * change those measures in one place only.
 */
#include "DesignSystem/DSShadowPicture.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace DS::ShadowPicture {
namespace {

struct Geometry {
    int edge;   // how far the shadow reaches beyond the shape
    int corner; // the part of the shape that holds its rounding; a round shape is all corners
};

Geometry geometryOf(const ShadowStyle &style, qreal cornerRadius)
{
    // The vertical offset widens the margin on all four sides, which keeps the picture
    // symmetrical: radius 12 with y 4 or -4 gives an edge of 16. A corner radius of 0 still gives
    // a corner of 1.
    return {int(std::ceil(style.radius + std::abs(style.y))), std::max(1, int(std::ceil(cornerRadius)))};
}

const QPixmap &shared(const ShadowStyle &style, qreal cornerRadius, qreal devicePixelRatio)
{
    // Entries stay for the life of the program. The reference returned points into this hash, so
    // use it before another picture is inserted.
    static QHash<QString, QPixmap> pictures;
    const QString key = QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(style.color.rgba(), 0, 16)
                            .arg(style.radius)
                            .arg(style.y)
                            .arg(cornerRadius)
                            .arg(devicePixelRatio);
    auto found = pictures.find(key);
    if (found != pictures.end())
        return *found;
    const Geometry geometry = geometryOf(style, cornerRadius);
    // The extra 1 is the strip that gets stretched. With edge 16 and corner 10 the side is 53, and
    // the shape inside it is 21 wide.
    const int side = 2 * (geometry.edge + geometry.corner) + 1;
    QPixmap picture(QSize(side, side) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRectF shape(geometry.edge, geometry.edge, side - 2 * geometry.edge, side - 2 * geometry.edge);
    style.paint(painter, shape, cornerRadius);
    // Clear under the shape, so that a translucent surface shows no shadow through it.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
    painter.end();
    return *pictures.insert(key, picture);
}

} // namespace

void paint(QPainter &painter, const ShadowStyle &style, const QRectF &shape, qreal cornerRadius, qreal devicePixelRatio)
{
    const QPixmap &picture = shared(style, cornerRadius, devicePixelRatio);
    const Geometry geometry = geometryOf(style, cornerRadius);
    const qreal edge = geometry.edge;
    const qreal outer = edge + geometry.corner; // logical size of a corner piece
    // Source rectangles count the pixmap's own pixels while target rectangles are logical, hence
    // the ratio: an outer of 26 at ratio 2 reads 52 pixels.
    const qreal source = outer * devicePixelRatio;
    const qreal middle = 1 * devicePixelRatio;
    const QRectF outside = shape.adjusted(-edge, -edge, edge, edge);
    if (outside.width() < 2 * outer || outside.height() < 2 * outer) {
        // Too small for the picture's corners: drawn layer by layer instead.
        style.paint(painter, shape, cornerRadius);
        return;
    }

    const qreal xs[] = {0, source, source + middle};
    const qreal ws[] = {source, middle, source};
    const qreal ys[] = {0, source, source + middle};
    const qreal hs[] = {source, middle, source};
    const qreal dx[] = {outside.left(), outside.left() + outer, outside.right() - outer};
    // Only the middle column changes with the shape: for a width of 100 and edge 16, outside is
    // 132 wide, and with an outer of 26 the middle covers 80.
    const qreal dw[] = {outer, outside.width() - 2 * outer, outer};
    const qreal dy[] = {outside.top(), outside.top() + outer, outside.bottom() - outer};
    const qreal dh[] = {outer, outside.height() - 2 * outer, outer};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue; // under the shape
            painter.drawPixmap(QRectF(dx[column], dy[row], dw[column], dh[row]), picture,
                               QRectF(xs[column], ys[row], ws[column], hs[row]));
        }
    }
}

} // namespace DS::ShadowPicture
