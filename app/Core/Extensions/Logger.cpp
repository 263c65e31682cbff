/*
 * Defines the logging categories and masks private values.
 */
#include "Core/Extensions/Logger.h"

#include <QtGlobal>

namespace Logger {
Q_LOGGING_CATEGORY(app, "com.corvane.Zavelo.app", QtInfoMsg)
Q_LOGGING_CATEGORY(storage, "com.corvane.Zavelo.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(feishu, "com.corvane.Zavelo.feishu", QtInfoMsg)
Q_LOGGING_CATEGORY(importer, "com.corvane.Zavelo.importer", QtInfoMsg)

QString privateValue(const QString &value)
{
    // Read once, on the first call; later changes to the variable have no effect, and only exactly
    // "1" reveals values.
    static const bool showPrivate = qEnvironmentVariable("ZAVELO_LOG_PRIVATE") == QLatin1String("1");
    return showPrivate ? value : QStringLiteral("<private>");
}
} // namespace Logger
