/*
 * Paints a theme row by hand, from left to right: four colour samples, the name above its
 * subtitle, and a round mark at the right edge. The samples come from the row's own palette, while
 * text, outlines, fill and mark use the current DS::Colors. A click does not select the row by
 * itself: the owner calls setSelected(), which repaints.
 */
#include "Settings/ColorThemeRow.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"

#include <QPainter>
#include <QPainterPath>

ColorThemeRow::ColorThemeRow(DS::Theme theme, QWidget *parent) : QAbstractButton(parent), m_theme(theme)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's own text is never set, so assistive technology needs the name given here.
    setAccessibleName(theme.displayName());
}

void ColorThemeRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QList<QColor> ColorThemeRow::swatchColors() const
{
    const DS::Palette &palette = m_theme.palette();
    return {palette.sidebarBackground, palette.cardBackground, palette.accent, palette.tagBackground};
}

QSize ColorThemeRow::sizeHint() const
{
    const int nameHeight = QFontMetrics(DS::Fonts::ui(13, QFont::Medium)).height();
    const int lineHeight = QFontMetrics(DS::Fonts::ui(11)).height();
    // The taller of sample (16) and text block counts, plus 6 above and below: line heights of 18
    // and 15 give 18 + 2 + 15 + 12 = 47. Fonts and gap must match those in paintEvent().
    return {360, std::max(16, nameHeight + 2 + lineHeight) + 12};
}

void ColorThemeRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(fill, DS::Colors::withOpacity(DS::Colors::accent(), 0.1));
    }
    qreal x = 8;
    const qreal midY = height() / 2.0;
    for (const QColor &colour : swatchColors()) {
        QPainterPath swatch;
        swatch.addRoundedRect(QRectF(x, midY - 8, 16, 16), 3, 3);
        painter.fillPath(swatch, colour);
        painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.6), 0.5));
        painter.drawPath(swatch);
        // Samples start at 8, 28, 48 and 68, leaving x at 88.
        x += 16 + 4;
    }
    // Widens the gap after the last sample from 4 to 12: it ends at 84, so the text starts at 96.
    x += 12 - 4;
    const QFont nameFont = DS::Fonts::ui(13, QFont::Medium);
    const QFont lineFont = DS::Fonts::ui(11);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF lineMetrics(lineFont);
    const qreal textHeight = nameMetrics.height() + 2 + lineMetrics.height();
    const qreal top = midY - textHeight / 2;
    const qreal markSize = 15;
    // What remains after the right margin, the mark and a gap of 12: in a row 360 wide, 360 - 8 -
    // 15 - 12 - 96 = 229.
    const qreal textWidth = width() - 8 - markSize - 12 - x;
    painter.setFont(nameFont);
    painter.setPen(DS::Colors::primaryText());
    painter.drawText(QRectF(x, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_theme.displayName());
    painter.setFont(lineFont);
    painter.setPen(DS::Colors::secondaryText());
    painter.drawText(QRectF(x, top + nameMetrics.height() + 2, textWidth, lineMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_theme.subtitle());
    // The pixel ratio is passed along so that the mark is rendered for the screen the row is on.
    const QPixmap mark =
        DS::Icons::tinted(m_selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                          QSize(int(markSize), int(markSize)),
                          m_selected ? DS::Colors::accent() : DS::Colors::tertiaryText(), devicePixelRatioF());
    painter.drawPixmap(QPointF(width() - 8 - markSize, midY - markSize / 2), mark);
}
