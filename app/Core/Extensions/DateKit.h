#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Calendar days as the data root names them: "yyyy-MM-dd", four, two and two ASCII digits.
namespace DateKit {
// The day named by `text`, or nothing unless it is exactly a valid "yyyy-MM-dd".
std::optional<QDate> parseDay(const QString &text);
QString dayText(const QDate &date);
} // namespace DateKit
