#pragma once

#include <QLoggingCategory>

// The four diagnostic categories of the application, all under "com.corvane.Zavelo".
// Only info (qCInfo) and error (qCCritical) are used. Values that may reveal the user's
// writing or credentials go through Logger::privateValue().
namespace Logger {
Q_DECLARE_LOGGING_CATEGORY(app)
Q_DECLARE_LOGGING_CATEGORY(storage)
Q_DECLARE_LOGGING_CATEGORY(feishu)
Q_DECLARE_LOGGING_CATEGORY(importer)

inline constexpr const char *subsystem = "com.corvane.Zavelo";

// The value itself when ZAVELO_LOG_PRIVATE=1 is set (for a developer's own machine),
// otherwise "<private>".
QString privateValue(const QString &value);
} // namespace Logger
