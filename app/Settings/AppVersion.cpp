/*
 * Reads the version text from the running bundle's information and falls back to a fixed one when
 * none can be had.
 */
#include "Settings/AppVersion.h"

#include "updater/BundleInfo.h"

namespace AppVersion {

QString fromInfo(const std::optional<QJsonObject> &info)
{
    const QString fallback = QStringLiteral("3.0.0");
    if (!info)
        return fallback;
    // A missing key yields an undefined value, so this one check covers it too.
    const QJsonValue value = info->value(QStringLiteral("CFBundleShortVersionString"));
    return value.isString() ? value.toString() : fallback;
}

QString current()
{
    std::optional<QJsonObject> info;
    if (const std::optional<QString> bundle = BundleInfo::runningBundlePath()) {
        // A failed read leaves `info` empty, and fromInfo() then gives the fallback.
        try {
            info = BundleInfo::read(*bundle);
        } catch (const std::exception &) {
        }
    }
    return fromInfo(info);
}

QString displayText()
{
    return QStringLiteral("v") + current();
}

} // namespace AppVersion
