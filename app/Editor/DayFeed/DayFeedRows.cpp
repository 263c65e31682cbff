/*
 * Turns rows of the display list into headers, numbers and identities, with plain functions that
 * keep no state. A row key is parsed into its day and number, which are then packed into one
 * integer, so a key and a memo's own day and number arrive at the same identity. MemoRowKey sets
 * the spelling of keys, and the parser checks itself against it.
 */
#include "Editor/DayFeed/DayFeedRows.h"

#include "Core/MemoRowKey.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace DayFeedRows {

bool showsHeader(const QList<MemoEntry> &rows, qsizetype index)
{
    if (index < 0 || index >= rows.size())
        return false;
    return index == 0 || rows.at(index).date != rows.at(index - 1).date;
}

int seriesNumber(qsizetype index, qsizetype timelineCount, bool ascending)
{
    // With 5 memos counting down, index 0 gives 5 and index 4 gives 1.
    return int(ascending ? index + 1 : timelineCount - index);
}

QString headerTitle(const QDate &day, const QDate &today)
{
    if (day == today)
        return QStringLiteral("今天");
    if (day == today.addDays(-1))
        return QStringLiteral("昨天");
    return QLocale(QLocale::Chinese, QLocale::China).toString(day, QStringLiteral("M月d日 dddd"));
}

qint64 rowIdentity(const QDate &day, int seqNumber)
{
    // The low 24 bits hold the number and the bits above them the day, so numbers from 0 to
    // 16777215 stay distinct within a day.
    return (day.toJulianDay() << 24) | (qint64(seqNumber) & 0xFFFFFF);
}

std::optional<std::pair<QDate, int>> placeOfKey(const QString &rowKey)
{
    const qsizetype separator = rowKey.indexOf(QLatin1Char('_'));
    // -1 means there is no underscore, 0 that the day part is empty.
    if (separator <= 0)
        return std::nullopt;
    bool secondsOk = false;
    bool numberOk = false;
    const double seconds = rowKey.left(separator).toDouble(&secondsOk);
    const int seqNumber = rowKey.mid(separator + 1).toInt(&numberOk);
    if (!secondsOk || !numberOk)
        return std::nullopt;
    constexpr double referenceDateSecondsSince1970 = 978307200;
    // The key counts seconds from the start of 2001 in UTC; the calendar day is read in the
    // system's time zone.
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64((seconds + referenceDateSecondsSince1970) * 1000.0),
                                                     QTimeZone::systemTimeZone())
                          .date();
    // Only a key built the feed's own way names a row.
    if (!day.isValid() || MemoRowKey::make(day, seqNumber) != rowKey)
        return std::nullopt;
    return std::make_pair(day, seqNumber);
}

std::optional<qint64> identityOfKey(const QString &rowKey)
{
    const auto place = placeOfKey(rowKey);
    return place ? std::optional(rowIdentity(place->first, place->second)) : std::nullopt;
}

} // namespace DayFeedRows
