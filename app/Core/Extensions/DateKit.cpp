/*
 * Converts between text and days or UTC instants by fixed character positions, independent of
 * locale. The date-time functions build on the day functions: parseInternetDateTime() gives its
 * first ten characters to parseDay(), and internetDateTimeText() starts with dayText(). Text that
 * does not fit gives nullopt rather than a partly filled value.
 */
#include "Core/Extensions/DateKit.h"

#include <iterator>

namespace DateKit {

namespace {
// The ASCII digits text[from, from + length) as a number, or -1.
int asciiNumber(const QString &text, qsizetype from, qsizetype length)
{
    // The range must lie inside the text, so callers check the length first. With at most four
    // digits per field the int cannot overflow. A sign or space gives -1, so "+3" is not taken for
    // a month.
    int value = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool hasCharAt(const QString &text, qsizetype index, char16_t c)
{
    return index < text.size() && text.at(index).unicode() == c;
}
} // namespace

std::optional<QDate> parseDay(const QString &text)
{
    // The length is tested first because at(4) and at(7) need those characters to exist.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return std::nullopt;
    const int year = asciiNumber(text, 0, 4);
    const int month = asciiNumber(text, 5, 2);
    const int day = asciiNumber(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    // Digits alone do not make a day: "2025-02-29" gets this far and is refused by isValid().
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString dayText(const QDate &date)
{
    // Every memo path passes through here: years of four digits are written directly.
    const int year = date.year();
    // For 2025 the divisions give 2, 20 % 10 = 0, 202 % 10 = 2 and 5. An invalid date has year,
    // month and day 0 and comes out as "0000-00-00", which parseDay() refuses.
    if (year >= 0 && year <= 9999) {
        const char16_t text[] = {
            char16_t(u'0' + year / 1000),          char16_t(u'0' + year / 100 % 10),
            char16_t(u'0' + year / 10 % 10),       char16_t(u'0' + year % 10),
            u'-',
            char16_t(u'0' + date.month() / 10),    char16_t(u'0' + date.month() % 10),
            u'-',
            char16_t(u'0' + date.day() / 10),      char16_t(u'0' + date.day() % 10),
        };
        return QString(reinterpret_cast<const QChar *>(text), std::size(text));
    }
    // Reached only for years below 0 or above 9999; parseDay() does not read the result back.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseInternetDateTime(const QString &text)
{
    // 2025-03-09T01:30:00 is 19 characters; then "Z" (20) or "+08:00" (25).
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    const std::optional<QDate> day = parseDay(text.left(10));
    if (!day || !(hasCharAt(text, 10, u'T') || hasCharAt(text, 10, u't')) || !hasCharAt(text, 13, u':')
        || !hasCharAt(text, 16, u':'))
        return std::nullopt;
    const int hour = asciiNumber(text, 11, 2);
    const int minute = asciiNumber(text, 14, 2);
    const int second = asciiNumber(text, 17, 2);
    // A leap second, written as 60, is refused here too.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (!hasCharAt(text, 19, u'Z') && !hasCharAt(text, 19, u'z'))
            return std::nullopt;
    } else {
        const bool east = hasCharAt(text, 19, u'+');
        if ((!east && !hasCharAt(text, 19, u'-')) || !hasCharAt(text, 22, u':'))
            return std::nullopt;
        const int offsetHours = asciiNumber(text, 20, 2);
        const int offsetMinutes = asciiNumber(text, 23, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // "+08:00" gives 28800 and "-05:30" gives -19800.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (east ? 1 : -1);
    }
    // The fields are first taken as if they were UTC, then the offset is subtracted: 01:30 on 9
    // March at "+08:00" becomes 17:30Z on 8 March.
    const QDateTime local(*day, QTime(hour, minute, second), Qt::UTC);
    return local.addSecs(-offsetSeconds);
}

QString internetDateTimeText(const QDateTime &instant)
{
    // Converted before splitting, so that date and time both come from UTC. Milliseconds are
    // dropped, not rounded.
    const QDateTime utc = instant.toUTC();
    return dayText(utc.date()) + QLatin1Char('T') + utc.time().toString(QStringLiteral("HH:mm:ss"))
        + QLatin1Char('Z');
}

} // namespace DateKit
