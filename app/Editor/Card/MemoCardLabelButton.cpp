/*
 * Draws a text button with optional symbols and an optional rounded background, all described by a
 * Look value. sizeHint() and paintEvent() add up the same parts in the same order, so a change to
 * the spacing or symbols in one needs the same change in the other. Enter and leave events drive
 * one motion between 0 and 1, and capsuleColor() turns its current value into the background
 * colour.
 */
#include "Editor/Card/MemoCardLabelButton.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

MemoCardLabelButton::MemoCardLabelButton(Look look, QWidget *parent)
    : QAbstractButton(parent), m_look(std::move(look)), m_hover(new DSMotion(this))
{
    // Read from m_look because the `look` parameter has already been moved from.
    setFont(m_look.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void MemoCardLabelButton::setTrailingSymbol(const QString &name)
{
    // Adding or removing a symbol changes the width as well as the picture, hence both a new
    // layout and a repaint below.
    if (m_look.trailingSymbol == name)
        return;
    m_look.trailingSymbol = name;
    updateGeometry();
    update();
}

QSize MemoCardLabelButton::sizeHint() const
{
    // For a text 40.3 wide with one symbol of 10 and a spacing of 4, the sum is 54.3, rounded up
    // to 55. Padding of 6 on each side then makes 67.
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(text());
    if (!m_look.leadingSymbol.isEmpty())
        width += m_look.symbolSize + m_look.spacing;
    if (!m_look.trailingSymbol.isEmpty())
        width += m_look.symbolSize + m_look.spacing;
    const qreal height = std::max(metrics.height(), m_look.symbolSize);
    return QSize(int(std::ceil(width)), int(std::ceil(height))).grownBy(m_look.padding);
}

QColor MemoCardLabelButton::capsuleColor() const
{
    return m_look.capsule ? m_look.capsule(m_hover->value()) : QColor();
}

void MemoCardLabelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (m_look.capsule) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(capsuleColor());
        // A radius of half the height turns both ends into semicircles.
        painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    }
    const QColor textColor = m_look.textColor();
    const QColor symbolColor = m_look.symbolColor ? m_look.symbolColor() : textColor;
    const QRectF inner = bounds.marginsRemoved(QMarginsF(m_look.padding));
    const qreal ratio = devicePixelRatioF();
    const QSize symbol(int(m_look.symbolSize), int(m_look.symbolSize));
    qreal x = inner.left();
    const qreal symbolTop = inner.center().y() - m_look.symbolSize / 2;
    if (!m_look.leadingSymbol.isEmpty()) {
        painter.drawPixmap(QPointF(x, symbolTop), DS::Icons::tinted(m_look.leadingSymbol, symbol, symbolColor, ratio));
        x += m_look.symbolSize + m_look.spacing;
    }
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    painter.setPen(textColor);
    painter.setFont(font());
    // The extra point keeps rounding from clipping the last glyph. The position of the trailing
    // symbol is advanced by the bare text width, so it does not shift.
    painter.drawText(QRectF(x, inner.top(), textWidth + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textWidth + m_look.spacing;
    if (!m_look.trailingSymbol.isEmpty())
        painter.drawPixmap(QPointF(x, symbolTop), DS::Icons::tinted(m_look.trailingSymbol, symbol, symbolColor, ratio));
}

void MemoCardLabelButton::enterEvent(QEnterEvent *event)
{
    m_hover->animateTo(1.0, DS::Anims::hover());
    QAbstractButton::enterEvent(event);
}

void MemoCardLabelButton::leaveEvent(QEvent *event)
{
    m_hover->animateTo(0.0, DS::Anims::hover());
    QAbstractButton::leaveEvent(event);
}
