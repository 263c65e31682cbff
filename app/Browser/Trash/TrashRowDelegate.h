#pragma once

#include "Browser/Trash/TrashListModel.h"

#include <QHash>
#include <QStyledItemDelegate>

// Draws every row of the trash list: the select-all line, the day headers and the entry
// cards (selection mark, day and time, preview with the search hit marked, tags,
// attachment count). Row heights are measured once per row content and width. The geometry
// helpers tell the list where its click targets and the hover buttons lie.
class TrashRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sideMargin = 20;
    static constexpr int cardPadding = 12;
    static constexpr int markSize = 13;
    static constexpr qreal cornerRadius = 10;

    explicit TrashRowDelegate(QObject *parent = nullptr);

    // The entry under the pointer, drawn in its hover look, and the one it left, fading
    // out; `progress` runs from 0 to 1 along the hover animation. Empty ids for none.
    void setHover(const QString &hoveredId, const QString &leftId, qreal progress)
    {
        m_hoveredId = hoveredId;
        m_leftId = leftId;
        m_hoverProgress = progress;
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Within a row's rectangle: the card of an entry, its selection mark, the place of its
    // hover buttons (right end of its first line), the select-all icon, a day's "全选".
    static QRect cardRect(const QRect &row);
    static QRect markRect(const QRect &row);
    static QRect hoverButtonsRect(const QRect &row, QSize buttons);
    static QRect selectAllIconRect(const QRect &row);
    static QRect daySelectRect(const QRect &row);

private:
    int entryHeight(const TrashListModel::Row &row, int width) const;
    void paintSelectAll(QPainter &painter, const QRect &rect, const TrashListModel &model) const;
    void paintDayHeader(QPainter &painter, const QRect &rect, const TrashListModel::Row &row) const;
    void paintEntry(QPainter &painter, const QRect &rect, const TrashListModel::Row &row,
                    const TrashListModel &model) const;
    // Draws the preview in at most three lines from `top`; returns its height.
    int paintPreview(QPainter &painter, const TrashListModel::Row &row, int left, int top, int width) const;

    QString m_hoveredId;
    QString m_leftId;
    qreal m_hoverProgress = 1;
    // Entry heights by what the row draws, for m_heightsWidth; they survive the list's
    // rebuilds, which a search, an order or a trash operation cause.
    mutable QHash<QString, int> m_heights;
    mutable int m_heightsWidth = -1;
};
