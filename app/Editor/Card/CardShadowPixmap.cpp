#include "Editor/Card/CardShadowPixmap.h"

#include "DesignSystem/CardShadowModifier.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace CardShadowPixmap {
namespace {

// The inner square of the picture that stands for the card; its corners hold the card's
// rounding, its middle is stretched.
constexpr int corner = int(CardShadowModifier::cornerRadius) + 2;

int margin(bool hovered)
{
    const DS::ShadowStyle &shadow = CardShadowModifier(hovered).shadow();
    return int(std::ceil(shadow.radius + std::abs(shadow.y)));
}

const QPixmap &shared(bool hovered, qreal devicePixelRatio)
{
    static QHash<QPair<bool, int>, QPixmap> pictures;
    const QPair<bool, int> key(hovered, int(std::lround(devicePixelRatio * 100)));
    auto found = pictures.find(key);
    if (found != pictures.end())
        return *found;
    const int edge = margin(hovered);
    const int side = 2 * (edge + corner) + 1;
    QPixmap picture(QSize(side, side) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRectF shape(edge, edge, side - 2 * edge, side - 2 * edge);
    CardShadowModifier(hovered).shadow().paint(painter, shape, CardShadowModifier::cornerRadius);
    // The card covers its own area; clearing it keeps the picture free of the shadow's fill
    // under translucent card colours.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(shape, CardShadowModifier::cornerRadius, CardShadowModifier::cornerRadius);
    painter.end();
    return *pictures.insert(key, picture);
}

} // namespace

qreal sideReach(bool hovered)
{
    return CardShadowModifier(hovered).shadow().radius;
}

qreal topReach(bool hovered)
{
    const DS::ShadowStyle &shadow = CardShadowModifier(hovered).shadow();
    return std::max<qreal>(0, shadow.radius - shadow.y);
}

qreal bottomReach(bool hovered)
{
    const DS::ShadowStyle &shadow = CardShadowModifier(hovered).shadow();
    return shadow.radius + shadow.y;
}

void paint(QPainter &painter, const QRectF &card, bool hovered, qreal devicePixelRatio)
{
    const QPixmap &picture = shared(hovered, devicePixelRatio);
    const qreal edge = margin(hovered);
    const qreal outer = edge + corner; // logical size of a corner piece
    const qreal source = outer * devicePixelRatio;
    const qreal middle = 1 * devicePixelRatio;
    const QRectF outside = card.adjusted(-edge, -edge, edge, edge);
    if (outside.width() < 2 * outer || outside.height() < 2 * outer)
        return;

    const qreal xs[] = {0, source, source + middle};
    const qreal ws[] = {source, middle, source};
    const qreal ys[] = {0, source, source + middle};
    const qreal hs[] = {source, middle, source};
    const qreal dx[] = {outside.left(), outside.left() + outer, outside.right() - outer};
    const qreal dw[] = {outer, outside.width() - 2 * outer, outer};
    const qreal dy[] = {outside.top(), outside.top() + outer, outside.bottom() - outer};
    const qreal dh[] = {outer, outside.height() - 2 * outer, outer};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue; // under the card
            painter.drawPixmap(QRectF(dx[column], dy[row], dw[column], dh[row]), picture,
                               QRectF(xs[column], ys[row], ws[column], hs[row]));
        }
}

} // namespace CardShadowPixmap
