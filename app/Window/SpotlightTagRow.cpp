/*
 * Draws one result row for a tag and reports its size; the base row calls for the background, the
 * padding and the content. The size and the painting share the same two fonts and the symbol size,
 * so a change to one of them reaches both. The selected state alters only the tint behind the row
 * and the colour of the hint.
 */
#include "Window/SpotlightTagRow.h"

#include "DesignSystem/DS.h"

#include <QPainter>

namespace {
constexpr int spacing = 8;
constexpr int symbolSize = 12;

QFont tagFont()
{
    return DS::Fonts::ui(14, QFont::DemiBold);
}

QFont hintFont()
{
    return DS::Fonts::ui(11, QFont::Medium);
}
} // namespace

SpotlightTagRow::SpotlightTagRow(const QString &tag, QWidget *parent) : SpotlightRow(parent), m_tag(tag)
{
    setAccessibleName(QLatin1Char('#') + tag);
}

QSize SpotlightTagRow::sizeHint() const
{
    // The tallest of the three parts sets the height, and padding() adds 11 above and 11 below.
    // The tag's length plays no part, since a long one is elided.
    const int height = std::max({QFontMetrics(tagFont()).height(), QFontMetrics(hintFont()).height(), symbolSize});
    return QSize(preferredWidth, height).grownBy(padding());
}

QColor SpotlightTagRow::background(bool selected) const
{
    return DS::Colors::withOpacity(DS::Colors::accent(), selected ? 0.16 : 0.05);
}

void SpotlightTagRow::paintContent(QPainter &painter, const QRect &content) const
{
    const QColor accent = DS::Colors::accent();
    const QPixmap symbol =
        DS::Icons::tinted(QStringLiteral("tag.fill"), QSize(symbolSize, symbolSize), accent, devicePixelRatioF());
    painter.drawPixmap(content.left(), content.center().y() - symbolSize / 2, symbol);

    const QFontMetrics hintMetrics(hintFont());
    const int hintWidth = hintMetrics.horizontalAdvance(hint);
    painter.setFont(hintFont());
    painter.setPen(isSelected() ? accent : DS::Colors::secondaryText());
    painter.drawText(QRect(content.right() - hintWidth, content.top(), hintWidth, content.height()),
                     Qt::AlignRight | Qt::AlignVCenter, hint);

    const int textLeft = content.left() + symbolSize + spacing;
    // The tag gets what the symbol and the hint leave. With content from 0 to 399 and a hint 60
    // wide, it starts at 20 and is 399 - 60 - 8 - 20 = 311 wide.
    const QRect textRect(textLeft, content.top(), content.right() - hintWidth - spacing - textLeft, content.height());
    painter.setFont(tagFont());
    painter.setPen(accent);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(tagFont()).elidedText(QLatin1Char('#') + m_tag, Qt::ElideRight, textRect.width()));
}
