#include "Editor/DayFeed/ComposerSendButton.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSToolbarButtonStyle.h"

#include <algorithm>

#include <QImage>
#include <QPainter>

ComposerSendButton::ComposerSendButton(QWidget *parent) : QAbstractButton(parent), m_readiness(new DSMotion(this))
{
    setObjectName(QStringLiteral("zavelo.send"));
    setAccessibleName(QStringLiteral("zavelo.send"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ComposerSendButton::setReady(bool ready)
{
    if (ready == m_ready)
        return;
    m_ready = ready;
    m_readiness->animateTo(ready ? 1.0 : 0.0, DS::Anims::sendPop());
}

qreal ComposerSendButton::readiness() const
{
    return m_readiness->value();
}

qreal ComposerSendButton::discDiameter() const
{
    return 21 * DSMotion::mix(0.9, 1.0, readiness());
}

qreal ComposerSendButton::drawnOpacity() const
{
    if (isEnabled())
        return 1.0;
    // The faint look of nothing to send is its own; the ready colours are what must not
    // show while the button takes no press.
    return DSMotion::mix(1.0, DSToolbarButtonStyle::disabledOpacity, std::clamp(readiness(), 0.0, 1.0));
}

void ComposerSendButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal opacity = drawnOpacity();
    if (opacity >= 1.0) {
        paintButton(painter);
        return;
    }
    // Dimmed one by one, the arrow's colour behind would show through the disc: the button is
    // drawn whole first, then dimmed.
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter onLayer(&layer);
        paintButton(onLayer);
    }
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), layer);
}

void ComposerSendButton::paintButton(QPainter &painter) const
{
    using namespace DS::Colors;
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal diameter = discDiameter();
    const QRectF disc(QPointF(width() / 2.0 - diameter / 2, height() / 2.0 - diameter / 2), QSizeF(diameter, diameter));
    // The size follows the spring past its end; the colours stop at theirs.
    const qreal tint = std::clamp(readiness(), 0.0, 1.0);
    // The arrow's colour behind, then the symbol, whose arrow is cut out of its disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(DSMotion::mix(withOpacity(secondaryText(), 0.3), QColor(Qt::white), tint));
    painter.drawEllipse(disc.adjusted(diameter * 0.2, diameter * 0.2, -diameter * 0.2, -diameter * 0.2));
    const QColor discColor = DSMotion::mix(cardBackground(), accent(), tint);
    const QSize pixels(qRound(diameter), qRound(diameter));
    painter.drawPixmap(
        disc.topLeft(),
        DS::Icons::tinted(QStringLiteral("arrow.up.circle.fill"), pixels, discColor, devicePixelRatioF()));
}
