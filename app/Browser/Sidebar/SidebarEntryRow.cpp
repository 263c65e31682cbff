/*
 * Draws one clickable sidebar row and keeps its look in step with font size, count, selection and
 * pointer. The setters store a value and ask for a repaint, and paintEvent rebuilds the whole row
 * from the stored fields. The hover fade is a number held by the motion object: entering and
 * leaving steer it towards 1 or 0, and painting scales the background by it. Measuring and
 * painting share titleFont(), so a change to the font has to go through there to keep the two in
 * step.
 */
#include "Browser/Sidebar/SidebarEntryRow.h"

#include "Browser/Sidebar/SidebarRowKit.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

SidebarEntryRow::SidebarEntryRow(Look look, const QString &icon, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_look(look), m_icon(icon), m_title(title), m_hover(new DSMotion(this))
{
    // Qt repaints a widget with this attribute when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // A group label keeps the width of its hint, while filters and entries stretch across the
    // column. The height is fixed to the hint for all three looks.
    setSizePolicy(look == Look::groupLabel ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont SidebarEntryRow::titleFont() const
{
    return DS::Fonts::ui(m_fs, m_look == Look::filter ? QFont::Normal : QFont::Medium);
}

void SidebarEntryRow::setFontSize(qreal fs)
{
    // The size hint is computed from this size, so the layout has to be told as well as the
    // painter.
    m_fs = fs;
    updateGeometry();
    update();
}

void SidebarEntryRow::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    // A repaint is enough here: sizeHint() leaves the badge out, so a new count can't change the
    // row's size.
    update();
}

void SidebarEntryRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize SidebarEntryRow::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const qreal vertical = m_look == Look::filter ? 4 : 5;
    const qreal horizontal = m_look == Look::filter ? 6 : 8;
    // Inset on both sides, glyph column, gap and title, rounded up so that a fractional text width
    // isn't cut off.
    const qreal width = horizontal * 2 + SidebarRowKit::glyphColumnWidth + 6 + metrics.horizontalAdvance(m_title);
    return QSize(qCeil(width), qCeil(metrics.height() + vertical * 2));
}

void SidebarEntryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The first match wins: selected, then pressed, then hover. A group label gets neither the
    // press nor the hover fill and stays transparent unless it is selected. For the other looks a
    // half-finished fade gives 0.06 * 0.5 = 0.03 opacity.
    QColor fill = Qt::transparent;
    if (m_selected)
        fill = DS::Colors::withOpacity(DS::Colors::accent(), 0.18);
    else if (isDown() && m_look != Look::groupLabel)
        fill = DS::Colors::withOpacity(DS::Colors::accent(), 0.14);
    else if (m_look != Look::groupLabel)
        fill = DS::Colors::withOpacity(DS::Colors::primaryText(), 0.06 * m_hover->value());
    // With no hover, press or selection the alpha is 0 and the path isn't built at all.
    if (fill.alpha() > 0) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(background, fill);
    }

    const qreal horizontal = m_look == Look::filter ? 6 : 8;
    // The filter look is tested first, so a selected filter row gets the accent background but
    // keeps its secondary symbol and title.
    const QColor symbolTint = m_look == Look::filter ? DS::Colors::secondaryText()
                              : m_selected         ? DS::Colors::accent()
                                                   : DS::Colors::secondaryText();
    const QColor titleTint = m_look == Look::filter ? DS::Colors::secondaryText()
                             : m_selected         ? DS::Colors::accent()
                                                  : DS::Colors::primaryText();
    const int iconSize = qRound(m_fs);
    const QPixmap symbol = DS::Icons::tinted(m_icon, QSize(iconSize, iconSize), symbolTint, devicePixelRatioF());
    // The symbol is centred in the glyph column, so titles start at the same x whatever the font
    // size. The source rectangle is in the pixmap's own pixels, which lets a high-density pixmap
    // fill the logical square.
    painter.drawPixmap(QRectF(horizontal + (SidebarRowKit::glyphColumnWidth - iconSize) / 2.0,
                              (height() - iconSize) / 2.0, iconSize, iconSize),
                       symbol, symbol.rect());

    const qreal titleLeft = horizontal + SidebarRowKit::glyphColumnWidth + (m_look == Look::filter ? 8 : 6);
    painter.setFont(titleFont());
    painter.setPen(titleTint);
    painter.drawText(QRectF(titleLeft, 0, width() - titleLeft - horizontal, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_title);

    // A count set on a filter or group label is stored but not drawn, and an entry with 0 shows no
    // badge. The text is right-aligned in its frame, so numbers of different lengths end at the
    // same inset.
    if (m_look == Look::entry && m_count >= 1) {
        const qreal badgeWidth = SidebarRowKit::badgeWidth(m_fs, m_count);
        painter.setFont(SidebarRowKit::badgeFont(m_fs));
        painter.setPen(m_selected ? DS::Colors::accent() : DS::Colors::secondaryText());
        painter.drawText(QRectF(width() - horizontal - badgeWidth, 0, badgeWidth, height()),
                         Qt::AlignRight | Qt::AlignVCenter, SidebarRowKit::countText(m_count));
    }
}

qreal SidebarEntryRow::hoverLevel() const
{
    return m_hover->value();
}

void SidebarEntryRow::enterEvent(QEnterEvent *)
{
    m_hover->animateTo(1, DS::Anims::hover());
}

void SidebarEntryRow::leaveEvent(QEvent *)
{
    m_hover->animateTo(0, DS::Anims::hover());
}
