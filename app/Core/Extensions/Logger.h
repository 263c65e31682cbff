#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringView>
#include <cstddef>

// The four diagnostic categories of the application, all under "com.corvane.Zavelo".
// Only info (qCInfo) and error (qCCritical) are used. Values that may reveal the user's
// writing or credentials go through Logger::privateValue(); the text around them stays
// readable, so a line never consists of a private value alone.
namespace Logger {
Q_DECLARE_LOGGING_CATEGORY(app)
Q_DECLARE_LOGGING_CATEGORY(storage)
Q_DECLARE_LOGGING_CATEGORY(feishu)
Q_DECLARE_LOGGING_CATEGORY(importer)

inline constexpr const char *subsystem = "com.corvane.Zavelo";

// The value itself when ZAVELO_LOG_PRIVATE=1 is set (for a developer's own machine),
// otherwise "<private>".
QString privateValue(const QString &value);

// A message whose fixed text, a literal, is kept in the clear and whose %1, %2, ... are
// filled with private values: withPrivate(u"自动备份：%1", outcome).
template <std::size_t N, typename... Values>
QString withPrivate(const char16_t (&fixedText)[N], const Values &...values)
{
    static_assert(sizeof...(Values) > 0, "a message without values needs no private part");
    return QStringView(fixedText).toString().arg(privateValue(values)...);
}
} // namespace Logger
