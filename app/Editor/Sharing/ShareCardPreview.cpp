#include "Editor/Sharing/ShareCardPreview.h"

#include "DesignSystem/DSShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal cornerRadius = 10;

// Room around the image for the whole shadow, which falls a little below it: a shadow cut
// off at the widget's edge shows as a grey box.
QMarginsF shadowRoom()
{
    const DS::ShadowStyle &shadow = DS::Shadow::elevated();
    return QMarginsF(ShareCardPreview::sideRoom, shadow.radius - shadow.y, ShareCardPreview::sideRoom,
                     shadow.radius + shadow.y);
}

} // namespace

void ShareCardPreview::setFitWidth(qreal width)
{
    m_fitWidth = width;
    updateGeometry();
    update();
}

void ShareCardPreview::setImage(const QImage &image)
{
    m_image = image;
    updateGeometry();
    update();
}

QSizeF ShareCardPreview::drawnSize() const
{
    if (m_image.isNull())
        return {};
    // The image's own size in points, shrunk to the maximum width.
    const QSizeF points = m_image.deviceIndependentSize();
    const qreal scale = std::min(1.0, m_fitWidth / points.width());
    return points * scale;
}

QRectF ShareCardPreview::imageFrame() const
{
    const QSizeF size = drawnSize();
    const QMarginsF room = shadowRoom();
    return QRectF(QPointF((width() - size.width()) / 2, room.top()), size);
}

QSize ShareCardPreview::sizeHint() const
{
    const QSizeF size = drawnSize();
    const QMarginsF room = shadowRoom();
    return QSizeF(size.width() + room.left() + room.right(), size.height() + room.top() + room.bottom()).toSize();
}

void ShareCardPreview::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame = imageFrame();
    DS::Shadow::elevated().paint(painter, frame, cornerRadius);
    QPainterPath corners;
    corners.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.setClipPath(corners);
    painter.drawImage(frame, m_image);
}
