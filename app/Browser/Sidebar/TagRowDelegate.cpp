/*
 * Draws tag rows straight from model data and fade levels, keeping no row state between calls.
 * Painting and hit testing both start by gathering one index's roles into a plain record, then
 * take their widths from the same paddings, fonts and badge measures, so the clickable part of a
 * label matches what is drawn. Glyph, name and badge are laid out from left to right over the
 * fill, and the name is shortened when space runs out. Row height depends on the font size alone.
 */
#include "Browser/Sidebar/TagRowDelegate.h"

#include "Browser/Sidebar/SidebarModel.h"
#include "Browser/Sidebar/SidebarRowKit.h"
#include "Browser/Sidebar/TagRowFades.h"
#include "Browser/Sidebar/TagTreeItemModel.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

struct RowFacts {
    QString tag;
    QString name;
    int count = 0;
    int ownCount = 0;
    bool isParent = false;
    bool selected = false;
};

RowFacts factsOf(const SidebarModel &model, const QModelIndex &index)
{
    RowFacts facts;
    facts.tag = index.data(TagTreeItemModel::TagRole).toString();
    facts.name = index.data(Qt::DisplayRole).toString();
    facts.count = index.data(TagTreeItemModel::CountRole).toInt();
    facts.ownCount = index.data(TagTreeItemModel::OwnCountRole).toInt();
    // Parenthood is read from the model's children, not from a "/" in the tag, so a nested path
    // without children is still drawn as a leaf.
    facts.isParent = index.model()->hasChildren(index);
    facts.selected = model.selectedTag() == facts.tag;
    return facts;
}

// The emoji and color cases draw and return; the symbol case leaves the switch for the tinted icon
// below, the one glyph whose colour follows the selection.
void drawGlyph(QPainter &painter, const QRectF &column, const QString &tag, bool selected, qreal fs,
               const TagConfigStore *config)
{
    const SidebarRowKit::Glyph glyph = SidebarRowKit::glyphFor(tag, config);
    switch (glyph.kind) {
    case SidebarRowKit::Glyph::Kind::emoji:
        painter.setFont(DS::Fonts::ui(fs + 1));
        painter.setPen(DS::Colors::primaryText());
        painter.drawText(column, Qt::AlignCenter, glyph.emoji);
        return;
    case SidebarRowKit::Glyph::Kind::color: {
        QPainterPath square;
        square.addRoundedRect(QRectF(column.center() - QPointF(5, 5), QSizeF(10, 10)), 3, 3);
        painter.fillPath(square, glyph.color);
        return;
    }
    case SidebarRowKit::Glyph::Kind::symbol:
        break;
    }
    // The icon is one unit smaller than the text but at least 8: a font size of 13 gives 12, and 6
    // gives 8.
    const int size = qRound(std::max(fs - 1, qreal(8)));
    const QColor tint = selected ? DS::Colors::accent() : DS::Colors::secondaryText();
    const QPixmap symbol =
        DS::Icons::tinted(QStringLiteral("tag"), QSize(size, size), tint, painter.device()->devicePixelRatioF());
    // The target is in logical units and the source is the pixmap's whole pixel rectangle, so the
    // picture fits the same square at any pixel density.
    painter.drawPixmap(QRectF(column.center() - QPointF(size / 2.0, size / 2.0), QSizeF(size, size)), symbol,
                       symbol.rect());
}

} // namespace

TagRowDelegate::TagRowDelegate(SidebarModel &model, const TagRowFades &fades, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_fades(fades)
{
}

int TagRowDelegate::rowHeight(qreal fs)
{
    // Measured with the medium weight that parents and selected rows use, and rounded up: a height
    // of 15.2 gives 16 + 10 = 26.
    return qCeil(QFontMetricsF(DS::Fonts::ui(fs, QFont::Medium)).height()) + 10;
}

QRect TagRowDelegate::labelHitRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const qreal fs = m_model.tagFontSize();
    const RowFacts facts = factsOf(m_model, index);
    // A leaf takes clicks over its whole row.
    if (!facts.isParent)
        return option.rect;
    const qreal nameWidth = QFontMetricsF(DS::Fonts::ui(fs, QFont::Medium)).horizontalAdvance(facts.name);
    // These terms repeat the parent's layout in paint(): padding, glyph column, spacing, name,
    // closing padding. Change both together, or clicks drift away from the drawn label.
    qreal width = 6 + SidebarRowKit::glyphColumnWidth + 6 + nameWidth + 6;
    // The badge's room counts even while the badge is faded out, because paint() reserves it too.
    if (facts.count >= 1)
        width += 6 + SidebarRowKit::parentBadgeWidth(fs, facts.ownCount, facts.count);
    return QRect(option.rect.left(), option.rect.top(), qMin(qCeil(width), option.rect.width()), option.rect.height());
}

QSize TagRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(120, rowHeight(m_model.tagFontSize()));
}

void TagRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const qreal fs = m_model.tagFontSize();
    const RowFacts facts = factsOf(m_model, index);
    // Leaves a gap of 2 between neighbouring fills and 2 at the right: a 200 by 26 row is filled
    // over 198 by 24.
    const QRectF row = QRectF(option.rect).adjusted(0, 1, -2, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const qreal radius = facts.isParent ? 6 : 10;
    QColor fill = Qt::transparent;
    // The selected fill stands at full strength at once; only the hover fill follows the fade, so
    // a level of 0.5 gives an opacity of 0.04.
    if (facts.selected)
        fill = DS::Colors::withOpacity(DS::Colors::accent(), 0.18);
    else
        fill = DS::Colors::withOpacity(DS::Colors::primaryText(), 0.08 * m_fades.hoverLevel(facts.tag));
    if (fill.alpha() > 0) {
        QPainterPath background;
        background.addRoundedRect(row, radius, radius);
        painter->fillPath(background, fill);
    }

    const qreal padding = facts.isParent ? 6 : 8;
    const qreal spacing = facts.isParent ? 6 : 8;
    const QRectF glyphColumn(row.left() + padding, row.top(), SidebarRowKit::glyphColumnWidth, row.height());
    drawGlyph(*painter, glyphColumn, facts.tag, facts.selected, fs, m_model.tagConfig());

    // Metrics, elision and drawing below share this font. Measuring with another weight would cut
    // the name at the wrong place.
    const QFont nameFont = DS::Fonts::ui(fs, facts.isParent || facts.selected ? QFont::Medium : QFont::Normal);
    const QString name = facts.isParent ? facts.name : SidebarRowKit::rowName(facts.tag);
    const bool badgeShown = facts.count >= 1;
    const qreal badgeWidth = facts.isParent ? SidebarRowKit::parentBadgeWidth(fs, facts.ownCount, facts.count)
                                            : SidebarRowKit::badgeWidth(fs, facts.count);
    const qreal nameLeft = glyphColumn.right() + spacing;
    // Room for the badge is kept whatever its fade level, so the name does not change length as
    // the pointer passes. With a right edge of 198, padding 8, spacing 8 and a badge of 20, a
    // leaf's name ends at 162.
    qreal nameRight = row.right() - padding - (badgeShown ? badgeWidth + spacing : 0);
    const QFontMetricsF nameMetrics(nameFont);
    // In a very narrow row the right limit can fall left of the name's start; the width is then
    // taken as 0 instead of a negative number.
    const QString shownName = nameMetrics.elidedText(name, Qt::ElideRight, std::max(nameRight - nameLeft, qreal(0)));
    painter->setFont(nameFont);
    painter->setPen(facts.selected ? DS::Colors::accent() : DS::Colors::primaryText());
    painter->drawText(QRectF(nameLeft, row.top(), nameRight - nameLeft, row.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, shownName);

    if (const qreal badgeLevel = m_fades.badgeLevel(facts.tag); badgeShown && badgeLevel > 0) {
        const QString text = facts.isParent ? SidebarRowKit::parentBadgeText(facts.ownCount, facts.count)
                                            : SidebarRowKit::countText(facts.count);
        // A parent's badge follows its name; a leaf's stands at the row's end.
        const qreal badgeLeft = facts.isParent ? nameLeft + nameMetrics.horizontalAdvance(shownName) + spacing
                                               : row.right() - padding - badgeWidth;
        painter->setFont(SidebarRowKit::badgeFont(fs));
        // The opacity applies to whatever is drawn afterwards, so the badge comes last and
        // restore() takes it back.
        painter->setOpacity(badgeLevel);
        painter->setPen(facts.selected ? DS::Colors::accent() : DS::Colors::secondaryText());
        painter->drawText(QRectF(badgeLeft, row.top(), badgeWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          text);
    }
    painter->restore();
}
