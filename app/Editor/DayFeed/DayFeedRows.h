#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// What the feed derives for one row of the display list, each answered from the row and
// its neighbour alone, so nothing walks the whole list.
namespace DayFeedRows {

// A day header stands above the first row and above every row whose day differs from the
// day of the row above it: pinned memos shown first give their day a second header.
bool showsHeader(const QList<MemoEntry> &rows, qsizetype index);

// The number on the card: counting up from 1, or down from the timeline's size.
int seriesNumber(qsizetype index, qsizetype timelineCount, bool ascending);

// "今天", "昨天", or the month, day and weekday in Chinese ("5月26日 星期二").
QString headerTitle(const QDate &day, const QDate &today);

// The identity of a memo's row, cheap to compare; the row key names the same place.
qint64 rowIdentity(const QDate &day, int seqNumber);
// The day and number a row key names; none for a text that is not a row key.
std::optional<std::pair<QDate, int>> placeOfKey(const QString &rowKey);
// The identity a row key names; none for a text that is not a row key.
std::optional<qint64> identityOfKey(const QString &rowKey);

} // namespace DayFeedRows
