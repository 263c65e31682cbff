#include "Editor/DayFeed/ComposerSendButton.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"

#include <algorithm>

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

void ComposerSendButton::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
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
