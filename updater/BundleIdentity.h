#pragma once

#include "updater/UpdateManifest.h"

#include <QString>

namespace UpdateInstaller {

// The bundle is the application the manifest names: its Info.json has the identifier,
// the manifest's version and build, and an executable name of one component whose file in
// "bin/" this user may run. Any miss throws Failure
// "更新包的应用身份、版本或可执行文件不正确，已停止安装"; an unreadable or malformed
// Info.json throws the reading error.
void validateIdentity(const QString &bundlePath, const UpdateManifest &manifest);

} // namespace UpdateInstaller
