/*
 * Draws a sidebar group's header as a full-width button made of an accent symbol, a semibold title
 * and a hover highlight. Entering and leaving the widget move the hover value towards 1 or 0, and
 * paintEvent reads that value to set the strength of the fill. The horizontal measures 8, 18 and 6
 * are written out in both sizeHint and paintEvent, so a change to one has to be made in the other.
 */
#include "Browser/Sidebar/SidebarGroupLabel.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

SidebarGroupLabel::SidebarGroupLabel(const QString &icon, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_title(title), m_hover(new DSMotion(this))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarGroupLabel::setFontSize(qreal size)
{
    // A new size alters the title's width and possibly the row's height, hence the geometry update
    // before the repaint.
    m_fontSize = size;
    updateGeometry();
    update();
}

QSize SidebarGroupLabel::sizeHint() const
{
    const QFontMetricsF metrics(DS::Fonts::ui(m_fontSize, QFont::DemiBold));
    // The height is at least 31 and grows only with large fonts: a text height of 15 gives max(31,
    // 25) = 31, one of 24 gives 34.
    return QSize(qCeil(8 + 18 + 6 + metrics.horizontalAdvance(m_title) + 8), qMax(31, qCeil(metrics.height()) + 10));
}

void SidebarGroupLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At rest the value is 0 and the background is skipped; fully faded in, the fill reaches 0.06
    // opacity.
    if (m_hover->value() > 0) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(background, DS::Colors::withOpacity(DS::Colors::primaryText(), 0.06 * m_hover->value()));
    }
    const int iconSize = qRound(m_fontSize);
    const QPixmap symbol =
        DS::Icons::tinted(m_icon, QSize(iconSize, iconSize), DS::Colors::accent(), devicePixelRatioF());
    // Centres the symbol in the 18-wide column after the inset of 8. At size 12 it starts at 8 +
    // (18 - 12) / 2 = 11.
    const QRectF iconRect(8 + (18 - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize);
    painter.drawPixmap(iconRect, symbol, symbol.rect());
    painter.setFont(DS::Fonts::ui(m_fontSize, QFont::DemiBold));
    painter.setPen(DS::Colors::primaryText());
    painter.drawText(QRectF(8 + 18 + 6, 0, width() - 32, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

qreal SidebarGroupLabel::hoverLevel() const
{
    return m_hover->value();
}

void SidebarGroupLabel::enterEvent(QEnterEvent *)
{
    m_hover->animateTo(1, DS::Anims::hover());
}

void SidebarGroupLabel::leaveEvent(QEvent *)
{
    m_hover->animateTo(0, DS::Anims::hover());
}
