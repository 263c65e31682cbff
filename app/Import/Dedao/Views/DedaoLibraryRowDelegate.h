#pragma once

#include <QStyledItemDelegate>

// Draws one row of the library list at a fixed height: the title on one line (accent and
// semibold when selected), then the date, up to three tag chips and "等 N 个标签" when the
// memo has four or more.
class DedaoLibraryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    static constexpr int visibleTagChips = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // "等 N 个标签" for four or more tags, else empty.
    static QString moreTagsText(int tagCount);
};
