#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <mutex>
#include <optional>

// One date pattern with its locale and the Gregorian calendar, usable from any thread.
// Every format or parse holds this formatter's own lock and nothing else.
//
// Patterns are Qt's (QLocale::toString): "zzz" is milliseconds, "H" the 24-hour hour.
// Both directions use the process's current system time zone, looked up on every call,
// so a change of the system zone applies at once. Parsing is strict: the whole text must
// match the pattern, with the digit counts it asks for, and name a real date and time;
// fields the pattern does not hold take Qt's defaults (1900-01-01 00:00).
class SafeDateFormatter {
public:
    SafeDateFormatter(QString dateFormat, QLocale locale);

    SafeDateFormatter(const SafeDateFormatter &) = delete;
    SafeDateFormatter &operator=(const SafeDateFormatter &) = delete;

    const QString &dateFormat() const { return m_dateFormat; }

    // The text of `date` in the system time zone; empty for an invalid date.
    QString string(const QDateTime &date) const;
    // The instant the text names in the system time zone, or nothing when it does not
    // match the pattern (an empty text never matches).
    std::optional<QDateTime> date(const QString &text) const;

private:
    const QString m_dateFormat;
    const QLocale m_locale;
    const QCalendar m_calendar;
    mutable std::mutex m_lock;
};
