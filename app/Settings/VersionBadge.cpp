/*
 * Draws a button that cross-fades between a faint dot and the version text in a capsule. Entering
 * and leaving set the hovered state, the animation moves m_reveal between 0 and 1, and each step
 * repaints with the opacity of both parts taken from it. The widget keeps the capsule's full size
 * throughout, so the area that reacts to the pointer doesn't change as it fades.
 */
#include "Settings/VersionBadge.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "Settings/AppVersion.h"

#include <QPainter>
#include <QPainterPath>

VersionBadge::VersionBadge(QWidget *parent) : QAbstractButton(parent), m_label(AppVersion::displayText())
{
    setToolTip(QStringLiteral("查看版本更新"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_fade.setDuration(int(DS::Anims::hover().duration.count()));
    m_fade.setEasingCurve(DS::Anims::hover().curve);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_reveal = value.toReal();
        update();
    });
    resize(sizeHint());
}

QSize VersionBadge::sizeHint() const
{
    // Must be the font paintEvent() draws with, or the label would not fit the measured width.
    const QFontMetrics metrics(DS::Fonts::mono(11, QFont::Medium));
    return {metrics.horizontalAdvance(m_label) + 18, badgeHeight()};
}

int VersionBadge::badgeHeight()
{
    return QFontMetrics(DS::Fonts::mono(11, QFont::Medium)).height() + 10;
}

void VersionBadge::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_fade.stop();
    // Starts from what is shown now: if the pointer leaves at 0.4, the fade runs from 0.4 to 0
    // without first jumping to 1.
    m_fade.setStartValue(m_reveal);
    m_fade.setEndValue(hovered ? 1.0 : 0.0);
    m_fade.start();
}

void VersionBadge::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void VersionBadge::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void VersionBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 0.4 is half the 0.8 pen, so the outline stays inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    if (m_reveal > 0) {
        QPainterPath shape;
        shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(shape, DS::Colors::withOpacity(DS::Colors::cardBackground(), 0.88 * m_reveal));
        painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.65 * m_reveal), 0.8));
        painter.drawPath(shape);
        painter.setFont(DS::Fonts::mono(11, QFont::Medium));
        painter.setPen(DS::Colors::withOpacity(DS::Colors::tertiaryText(), m_reveal));
        painter.drawText(rect(), Qt::AlignCenter, m_label);
    }
    // Both parts are drawn during the fade: at 0.5 the capsule fill has opacity 0.44 and the dot
    // 0.2.
    if (m_reveal < 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::Colors::withOpacity(DS::Colors::tertiaryText(), 0.4 * (1 - m_reveal)));
        // The dot sits 8 in from the bottom-left corner, where the badge is anchored.
        painter.drawEllipse(QRectF(8, height() - 8 - 6, 6, 6));
    }
}
