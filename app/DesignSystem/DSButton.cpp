/*
 * Draws the button from the look its style returns for the current state; the size hint and the
 * painting both start from currentAppearance() and contentSize(), which keeps them in step. Enter,
 * leave and enabled changes ask the style anew whether the button counts as hovered. A pointer
 * move that changes the answer starts a background fade, while styleChanged() takes the new answer
 * without starting one.
 */
#include "DesignSystem/DSButton.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

DSButton::DSButton(std::unique_ptr<DSButtonStyle> style, QWidget *parent)
    : QAbstractButton(parent), m_style(std::move(style)), m_labelColor(&DS::Colors::primaryText),
      m_hoverFade(new DSMotion(this, 1.0))
{
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
}

void DSButton::styleChanged()
{
    // A style's flag or the enabled state can change the answer while the pointer stays still, so
    // the style is asked again with the remembered position.
    m_hovered = m_style->hoverState(m_pointerInside, isEnabled());
    updateGeometry();
    update();
}

void DSButton::setSymbol(const QString &name, qreal size)
{
    m_symbol = name;
    m_symbolSize = size;
    updateGeometry();
    update();
}

void DSButton::setLabelColor(std::function<QColor()> color)
{
    m_labelColor = std::move(color);
    update();
}

void DSButton::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

DS::ButtonAppearance DSButton::currentAppearance() const
{
    return m_style->appearance(DS::ButtonState{isEnabled(), isDown(), m_hovered});
}

QSizeF DSButton::contentSize(const DS::ButtonAppearance &look) const
{
    QSizeF size;
    if (!m_symbol.isEmpty())
        size = QSizeF(m_symbolSize, m_symbolSize);
    if (!text().isEmpty()) {
        const QFontMetricsF metrics(look.font.value_or(font()));
        // The gap counts only between a symbol and a text: a 13 point symbol beside a text 40 wide
        // and 16 high gives 57 by 16.
        const qreal gap = m_symbol.isEmpty() ? 0 : 4;
        size =
            QSizeF(size.width() + gap + metrics.horizontalAdvance(text()), std::max(size.height(), metrics.height()));
    }
    return size;
}

QSize DSButton::sizeHint() const
{
    const DS::ButtonAppearance look = currentAppearance();
    const QSizeF content = contentSize(look);
    const QSizeF padded(content.width() + look.padding.left() + look.padding.right(),
                        content.height() + look.padding.top() + look.padding.bottom());
    // A style that leaves minimumSize unset gives QSizeF's invalid -1 by -1, which expands
    // nothing.
    return padded.expandedTo(look.minimumSize).toSize();
}

void DSButton::paintEvent(QPaintEvent *)
{
    const DS::ButtonAppearance look = currentAppearance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity * m_opacity);

    const QColor background = drawnBackground();
    if (background.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), look.cornerRadius, look.cornerRadius);
        painter.fillPath(shape, background);
    }

    const QColor labelColor = look.foreground ? *look.foreground : m_labelColor();
    const QSizeF content = contentSize(look);
    QPointF origin((width() - content.width()) / 2.0, (height() - content.height()) / 2.0);
    if (!m_symbol.isEmpty()) {
        const QSize symbolSize(qRound(m_symbolSize), qRound(m_symbolSize));
        const QPixmap pixmap = DS::Icons::tinted(m_symbol, symbolSize, labelColor, devicePixelRatioF());
        painter.drawPixmap(QPointF(origin.x(), (height() - m_symbolSize) / 2.0), pixmap);
        // The same 4 as the gap in contentSize(); the two must change together or the content is
        // no longer centred.
        origin.rx() += m_symbolSize + 4;
    }
    if (!text().isEmpty()) {
        painter.setFont(look.font.value_or(font()));
        painter.setPen(labelColor);
        painter.drawText(QRectF(origin, QSizeF(width() - origin.x(), content.height())),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

void DSButton::enterEvent(QEnterEvent *event)
{
    setPointerInside(true);
    QAbstractButton::enterEvent(event);
}

void DSButton::leaveEvent(QEvent *event)
{
    setPointerInside(false);
    QAbstractButton::leaveEvent(event);
}

void DSButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        styleChanged();
    QAbstractButton::changeEvent(event);
}

void DSButton::setPointerInside(bool inside)
{
    m_pointerInside = inside;
    const bool hovered = m_style->hoverState(inside, isEnabled());
    if (hovered == m_hovered)
        return;
    // Read before m_hovered changes, as the old look can't be asked for afterwards. A pointer that
    // leaves midway through a fade starts the new one from the mixed colour on screen, without a
    // jump.
    m_fadeFrom = drawnBackground();
    m_hovered = hovered;
    m_fadeTo = currentAppearance().background;
    m_hoverFade->jumpTo(0.0);
    m_hoverFade->animateTo(1.0, DS::Anims::hover());
}

QColor DSButton::drawnBackground() const
{
    // With no fade running the style is asked directly, so a pressed or disabled look and a new
    // theme show at the next paint.
    if (!m_hoverFade->isRunning())
        return currentAppearance().background;
    return DSMotion::mix(m_fadeFrom, m_fadeTo, m_hoverFade->value());
}
