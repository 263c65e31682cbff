/*
 * Derives a row key from a day and a number, with the day's start counted in seconds from the 2001
 * reference date.
 */
#include "Core/MemoRowKey.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace MemoRowKey {
namespace {

constexpr qint64 referenceDateSecondsSince1970 = 978307200; // 2001-01-01T00:00:00Z

QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number of seconds prints without a point, so "788918400" becomes "788918400.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString make(const QDate &day, int seqNumber)
{
    const QDateTime start = day.startOfDay(QTimeZone::systemTimeZone());
    const double seconds = double(start.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateSecondsSince1970);
    return shortestDecimal(seconds) + QLatin1Char('_') + QString::number(seqNumber);
}

} // namespace MemoRowKey
