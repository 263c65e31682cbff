#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The running version as the release notes and their badge show it.
namespace AppVersion {
// "CFBundleShortVersionString" of the application folder's information file when it is
// text, else "3.0.0" (no file, no key, or a value of another type).
QString fromInfo(const std::optional<QJsonObject> &info);
// The running application's version, read anew on each call.
QString current();
// "v" followed by current().
QString displayText();
} // namespace AppVersion
