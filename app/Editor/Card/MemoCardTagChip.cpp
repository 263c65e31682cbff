/*
 * Paints one tag chip by hand and sizes it from the same paddings and font helpers. sizeHint() and
 * paintEvent() have to agree on the order padding, glyph, spacing, tag, padding, so a change to
 * one belongs in the other. The colour is a function called at each paint, so a repaint is enough
 * to pick up a new theme.
 */
#include "Editor/Card/MemoCardTagChip.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSEmojiGlyph.h"
#include "DesignSystem/DSFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString glyph = QStringLiteral("\U0001F3F7\uFE0F");
constexpr qreal horizontalPadding = 8;
constexpr qreal verticalPadding = 4;
constexpr qreal spacing = 3;
constexpr qreal radius = 6;

} // namespace

MemoCardTagChip::MemoCardTagChip(const QString &tag, std::function<QColor()> color, qreal fontSize, QWidget *parent)
    : QAbstractButton(parent), m_tag(tag), m_color(std::move(color)), m_fontSize(fontSize)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The tag is painted by hand and not set as the button's text, so assistive tools get it from
    // here.
    setAccessibleName(tag);
}

void MemoCardTagChip::measureGlyph(qreal fontSize)
{
    DSEmojiGlyph(glyph, glyphFont(fontSize)).advance();
}

QFont MemoCardTagChip::tagFont(qreal fontSize)
{
    return DS::Fonts::ui(fontSize);
}

QFont MemoCardTagChip::glyphFont(qreal fontSize)
{
    return DS::Fonts::ui(fontSize - 1);
}

QSize MemoCardTagChip::sizeHint() const
{
    const QFont glyphAt = glyphFont(m_fontSize);
    const QFontMetricsF glyphMetrics(glyphAt);
    const QFontMetricsF tagMetrics(tagFont(m_fontSize));
    const qreal width = horizontalPadding * 2 + DSEmojiGlyph(glyph, glyphAt).advance() + spacing
        + tagMetrics.horizontalAdvance(m_tag);
    const qreal height = verticalPadding * 2 + std::max(glyphMetrics.height(), tagMetrics.height());
    // toSize() rounds to the nearest integer, so a width of 50.4 would become 50 and clip the tag;
    // the extra pixel makes it 51.
    return QSizeF(width, height).toSize() + QSize(1, 0);
}

void MemoCardTagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 0.6 pen width, which keeps the whole outline inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    const QColor color = m_color();
    painter.fillPath(shape, DS::Colors::withOpacity(color, 0.10));
    painter.setPen(QPen(DS::Colors::withOpacity(color, 0.20), 0.6));
    painter.drawPath(shape);

    const DSEmojiGlyph tagGlyph(glyph, glyphFont(m_fontSize));
    const qreal glyphWidth = tagGlyph.advance();
    painter.setPen(color);
    tagGlyph.draw(painter, QRectF(horizontalPadding, 0, glyphWidth, height()));
    painter.setFont(tagFont(m_fontSize));
    const qreal tagLeft = horizontalPadding + glyphWidth + spacing;
    painter.drawText(QRectF(tagLeft, 0, width() - tagLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, m_tag);
}
