#include "Editor/DayFeed/ComposerSendButton.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSIcons.h"

#include <QPainter>

ComposerSendButton::ComposerSendButton(QWidget *parent) : QAbstractButton(parent)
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
    update();
}

void ComposerSendButton::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal diameter = 21 * (m_ready ? 1.0 : 0.9);
    const QRectF disc(QPointF(width() / 2.0 - diameter / 2, height() / 2.0 - diameter / 2), QSizeF(diameter, diameter));
    // The arrow's colour behind, then the symbol, whose arrow is cut out of its disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_ready ? QColor(Qt::white) : withOpacity(secondaryText(), 0.3));
    painter.drawEllipse(disc.adjusted(diameter * 0.2, diameter * 0.2, -diameter * 0.2, -diameter * 0.2));
    const QColor discColor = m_ready ? accent() : cardBackground();
    const QSize pixels(qRound(diameter), qRound(diameter));
    painter.drawPixmap(
        disc.topLeft(),
        DS::Icons::tinted(QStringLiteral("arrow.up.circle.fill"), pixels, discColor, devicePixelRatioF()));
}
