#pragma once

#include "Browser/Trash/TrashListModel.h"

#include <QRect>

class QPainter;

// Draws and measures the rows of the trash list: the select-all line, the day headers and
// the entry cards (selection mark, day and time, preview with the search hit marked, tags,
// attachment count). The geometry helpers tell the list where its click targets and the
// hover buttons lie within a row's rectangle.
namespace TrashRowPainter {

inline constexpr int sideMargin = 20;
inline constexpr int cardPadding = 12;
inline constexpr int markSize = 13;
inline constexpr qreal cornerRadius = 10;

QRect cardRect(const QRect &row);
QRect markRect(const QRect &row);
// The place of the hover buttons: the right end of the entry's first line.
QRect hoverButtonsRect(const QRect &row, QSize buttons);
QRect selectAllIconRect(const QRect &row);
// A day header's "全选".
QRect daySelectRect(const QRect &row);

// The row's height at a width: the entry's texts laid out.
int height(const TrashListModel::Row &row, int width);
// A guess at an entry's height from its memo alone, before its texts are made.
int estimatedHeight(const TrashListModel::ListedRow &row, int width);

// `hover` runs from 0 at rest to 1 in the hover look.
void paint(QPainter &painter, const QRect &rect, const TrashListModel::Row &row, const TrashBrowserModel &browser,
           qreal hover);

} // namespace TrashRowPainter
