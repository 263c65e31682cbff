/*
 * Formats and parses with one fixed pattern, locale and calendar, holding m_lock during the
 * conversion in either direction. Invalid dates and empty texts return before the lock is taken.
 */
#include "Core/Extensions/SafeDateFormatter.h"

#include <QTimeZone>

SafeDateFormatter::SafeDateFormatter(QString dateFormat, QLocale locale)
    : m_dateFormat(std::move(dateFormat)),
      m_locale(std::move(locale)),
      m_calendar(QCalendar::System::Gregorian)
{
}

QString SafeDateFormatter::string(const QDateTime &date) const
{
    if (!date.isValid())
        return {};
    std::lock_guard guard(m_lock);
    // Moves the instant to the system zone before its fields are printed: 23:30 UTC at +08:00
    // prints as 07:30 of the next day.
    const QDateTime local = date.toTimeZone(QTimeZone::systemTimeZone());
    return m_locale.toString(local, m_dateFormat, m_calendar);
}

std::optional<QDateTime> SafeDateFormatter::date(const QString &text) const
{
    if (text.isEmpty())
        return std::nullopt;
    std::lock_guard guard(m_lock);
    // The calendar is passed explicitly, so years are read as Gregorian whatever the locale.
    const QDateTime parsed = m_locale.toDateTime(text, m_dateFormat, m_calendar);
    if (!parsed.isValid())
        return std::nullopt;
    // Qt reads the fields as local wall-clock time; anchor them in the system zone explicitly.
    const QDateTime anchored(parsed.date(), parsed.time(), QTimeZone::systemTimeZone());
    if (!anchored.isValid())
        return std::nullopt;
    return anchored;
}
