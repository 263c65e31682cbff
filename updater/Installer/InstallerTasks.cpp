#include "updater/Installer/InstallerTasks.h"

#include "Core/Storage/FileKit.h"
#include "updater/BundleInfo.h"
#include "updater/BundleSeal.h"
#include "updater/BundleSwap.h"
#include "updater/BundleVerification.h"
#include "updater/UpdateFailure.h"
#include "updater/UpdatePackage.h"

#include <QFileInfo>

namespace {

// Either seal file there, even as a link that leads nowhere.
bool InstallerTasksHoldsSeal(const QString &bundlePath)
{
    for (const QString &relative : {BundleSeal::listPath, BundleSeal::signaturePath}) {
        const QFileInfo seal(bundlePath + QLatin1Char('/') + relative);
        if (seal.exists() || seal.isSymLink())
            return true;
    }
    return false;
}

} // namespace

namespace InstallerTasks {

QString verify(const QString &target, const LocalUpdateRequest &request, const QString &updatesDir,
               const std::optional<SealKey> &trustedKey)
{
    // A folder installed from a build on this machine (scripts/install.sh) carries no seal:
    // only this user could have put it there, with the installer program that runs now in
    // it. A seal that is there must be the trusted one; the package is checked in full.
    if (InstallerTasksHoldsSeal(target))
        UpdateInstaller::validatePublisher(target, trustedKey);
    if (BundleInfo::buildOf(BundleInfo::read(target)) != request.currentBuild)
        throw UpdateInstaller::Failure(QStringLiteral("安装版本已发生变化，请重新打开 Zavelo 后再更新"));
    const QString staging = UpdateInstaller::prepare(request.manifest, updatesDir);
    try {
        UpdateInstaller::validatePublisher(UpdateInstaller::stagedApp(staging), trustedKey);
    } catch (...) {
        try {
            FileKit::discardTree(staging);
        } catch (...) {
        }
        throw;
    }
    return staging;
}

QString swap(const QString &stagingFolder, const QString &target, const LocalUpdateRequest &request,
             const std::optional<SealKey> &trustedKey)
{
    return UpdateInstaller::replace(UpdateInstaller::stagedApp(stagingFolder), target, request.manifest,
                                    &UpdateInstaller::moveItem,
                                    [trustedKey](const QString &copy, const UpdateManifest &manifest) {
                                        UpdateInstaller::validate(copy, manifest);
                                        UpdateInstaller::validatePublisher(copy, trustedKey);
                                    });
}

} // namespace InstallerTasks
