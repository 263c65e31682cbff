#pragma once

#include <QStyledItemDelegate>

class SidebarModel;
class TagRowFades;

// Paints the sidebar's tag rows: a leaf (glyph, name, a right-aligned badge) or the label
// of a node with children (glyph, medium name, the own/total badge beside it). Badges show
// on the selected or hovered row only and keep their width when hidden; the hover fill and
// the badges fade as `fades` says.
class TagRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TagRowDelegate(SidebarModel &model, const TagRowFades &fades, QObject *parent = nullptr);

    static int rowHeight(qreal fs);
    // The part of a node label that takes clicks: glyph, name and badge, not the space after.
    QRect labelHitRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    SidebarModel &m_model;
    const TagRowFades &m_fades;
};
