#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Calendar days as the data root names them: "yyyy-MM-dd", four, two and two ASCII digits.
namespace DateKit {
// The day named by `text`, or nothing unless it is exactly a valid "yyyy-MM-dd".
std::optional<QDate> parseDay(const QString &text);
QString dayText(const QDate &date);

// Internet date and time: "yyyy-MM-ddTHH:mm:ss" then "Z" or "+HH:mm"/"-HH:mm", whole
// seconds only. Stricter than Qt's ISO reader, which also takes fractions, missing
// seconds or a missing zone: anything else gives nothing.
std::optional<QDateTime> parseInternetDateTime(const QString &text);
// The instant in UTC, whole seconds, zone "Z": "2025-03-09T01:30:00Z".
QString internetDateTimeText(const QDateTime &instant);
} // namespace DateKit
