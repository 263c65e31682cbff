/*
 * Compares a bundle's Info.json with an update manifest field by field and throws one shared
 * failure at the first difference; errors from reading Info.json pass through unchanged.
 */
#include "updater/BundleIdentity.h"

#include "updater/BundleInfo.h"
#include "updater/UpdateFailure.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace UpdateInstaller {

void validateIdentity(const QString &bundlePath, const UpdateManifest &manifest)
{
    const QJsonObject info = BundleInfo::read(bundlePath);
    const Failure wrong(QStringLiteral("更新包的应用身份、版本或可执行文件不正确，已停止安装"));
    const QJsonValue identifier = info.value(QStringLiteral("CFBundleIdentifier"));
    if (!identifier.isString() || identifier.toString() != BundleInfo::identifier)
        throw wrong;
    const QJsonValue shortVersion = info.value(QStringLiteral("CFBundleShortVersionString"));
    if (!shortVersion.isString() || shortVersion.toString() != manifest.version)
        throw wrong;
    // buildOf gives an optional: a missing or non-numeric build is empty, which never equals the
    // manifest's number.
    if (BundleInfo::buildOf(info) != manifest.build)
        throw wrong;
    const QJsonValue executable = info.value(QStringLiteral("CFBundleExecutable"));
    const QString name = executable.toString();
    // Keeps the program directly in "bin/": "a/b" has the file name "b" and is refused, while "."
    // and ".." could equal their own file names and so are tested separately.
    if (!executable.isString() || name.isEmpty() || name != QFileInfo(name).fileName() || name == QLatin1String("..")
        || name == QLatin1String("."))
        throw wrong;
    const QString program = bundlePath + QStringLiteral("/bin/") + name;
    if (!QFileInfo(program).isFile() || ::access(QFile::encodeName(program).constData(), X_OK) != 0)
        throw wrong;
}

} // namespace UpdateInstaller
