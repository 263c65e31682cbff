/*
 * Draws the settings gear and fades an update dot in and out over it. setUpdateAvailable()
 * switches the flag and tooltip at once and sends the motion towards 1 or 0, while painting reads
 * only the motion's value.
 */
#include "Window/SettingsToolbarButton.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSToolbarButtonStyle.h"

#include <QPainter>

SettingsToolbarButton::SettingsToolbarButton(QWidget *parent)
    : DSButton(std::make_unique<DSToolbarButtonStyle>(), parent), m_badge(new DSMotion(this))
{
    setObjectName(name);
    setAccessibleName(name);
    setSymbol(QStringLiteral("gearshape"), 13);
    setFocusPolicy(Qt::NoFocus);
    setUpdateAvailable(false);
}

void SettingsToolbarButton::setUpdateAvailable(bool available)
{
    m_updateAvailable = available;
    setToolTip(available ? QStringLiteral("设置（有新版本）") : QStringLiteral("设置"));
    // The window's content follows a new offer (or its withdrawal) with the standard animation.
    m_badge->animateTo(available ? 1.0 : 0.0, DS::Anims::standard());
}

qreal SettingsToolbarButton::badgeOpacity() const
{
    return m_badge->value();
}

void SettingsToolbarButton::paintEvent(QPaintEvent *event)
{
    DSButton::paintEvent(event);
    // Tests the motion, not the flag: the flag is already false while the dot is still fading out.
    if (m_badge->value() <= 0)
        return;
    // A 7-point dot over the gear's top trailing corner, 2.5 points further out.
    constexpr qreal diameter = 7;
    // 13 is the symbol size set in the constructor, centred in the button; the two must change
    // together. In a 28 by 28 button the symbol's corner is at (20.5, 7.5) and the dot's top left
    // at (19.5, 3.5).
    const qreal symbolRight = (width() + 13) / 2.0;
    const qreal symbolTop = (height() - 13) / 2.0;
    const QRectF dot(symbolRight - diameter / 2 + 2.5, symbolTop - diameter / 2 - 2.5 + 2, diameter, diameter);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_badge->value());
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::error());
    painter.drawEllipse(dot);
}
