/*
 * Paints a library row from the list model's roles, with the title at the top and a line of small
 * text at the bottom. The bottom line is laid out from left to right: x holds the next free
 * position and moves on past the date and each chip to the closing tag count. Fonts and colours
 * follow the selected role, not the view's own selection state.
 */
#include "Import/Dedao/Views/DedaoLibraryRowDelegate.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "Import/Dedao/Views/DedaoLibraryListModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

QString DedaoLibraryRowDelegate::moreTagsText(int tagCount)
{
    // Three tags give an empty text and four give "等 4 个标签": the number is the total, not the tags
    // left over.
    if (tagCount <= visibleTagChips)
        return QString();
    return QStringLiteral("等 %1 个标签").arg(tagCount);
}

QSize DedaoLibraryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight);
}

void DedaoLibraryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    using namespace DS::Colors;
    // The view uses the same painter for other rows, so the font, pen and render hint set here are
    // undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool selected = index.data(DedaoLibraryListModel::SelectedRole).toBool();
    if (selected)
        painter->fillRect(row, withOpacity(accent(), 0.1));

    const QRect content = row.adjusted(14, 8, -14, -8);
    const QFont titleFont = DS::Fonts::ui(13, selected ? QFont::DemiBold : QFont::Medium);
    painter->setFont(titleFont);
    painter->setPen(selected ? accent() : primaryText());
    const QFontMetrics titleMetrics(titleFont);
    // Measured with the font chosen above, because the heavier selected weight can make the same
    // title need eliding earlier.
    const QString title = titleMetrics.elidedText(index.data(DedaoLibraryListModel::TitleRole).toString(),
                                                  Qt::ElideRight, content.width());
    painter->drawText(QRect(content.left(), content.top(), content.width(), titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    const QFont smallFont = DS::Fonts::ui(10);
    const QFontMetrics smallMetrics(smallFont);
    painter->setFont(smallFont);
    const int lineHeight = smallMetrics.height() + 4;
    const int lineTop = content.bottom() - lineHeight + 1;
    int x = content.left();
    const QString date = index.data(DedaoLibraryListModel::DateRole).toString();
    painter->setPen(tertiaryText());
    painter->drawText(QRect(x, lineTop, smallMetrics.horizontalAdvance(date), lineHeight), Qt::AlignVCenter, date);
    x += smallMetrics.horizontalAdvance(date) + 8;

    const QStringList tags = index.data(DedaoLibraryListModel::TagsRole).toStringList();
    for (int i = 0; i < std::min<int>(visibleTagChips, static_cast<int>(tags.size())); ++i) {
        // Holds back 60 pixels beyond the tag's text, 12 of which go to the chip's padding. With
        // content.right() at 285, an x of 200 leaves 25 for the text, while an x of 90 leaves 135,
        // which is then capped at 110. The lower bound of 0 keeps the width from going negative.
        const int maxWidth = std::max(0, content.right() - x - 60);
        const QString tag = smallMetrics.elidedText(tags[i], Qt::ElideRight, std::min(maxWidth, 110));
        // Without room for any text no further chip is tried; an empty tag ends the chips too.
        if (tag.isEmpty())
            break;
        const QRect chip(x, lineTop, smallMetrics.horizontalAdvance(tag) + 12, lineHeight);
        QPainterPath shape;
        shape.addRoundedRect(chip, 4, 4);
        painter->fillPath(shape, withOpacity(secondaryText(), 0.08));
        painter->setPen(secondaryText());
        painter->drawText(chip, Qt::AlignCenter, tag);
        x = chip.right() + 6;
    }
    // Based on all the tags, so the text appears for four or more even if the loop stopped before
    // drawing three chips.
    const QString more = moreTagsText(static_cast<int>(tags.size()));
    if (!more.isEmpty()) {
        painter->setPen(tertiaryText());
        painter->drawText(QRect(x, lineTop, content.right() - x, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, more);
    }
    painter->restore();
}
