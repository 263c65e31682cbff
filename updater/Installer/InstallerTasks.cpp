#include "updater/Installer/InstallerTasks.h"

#include "Core/Storage/FileKit.h"
#include "updater/BundleInfo.h"
#include "updater/BundleSwap.h"
#include "updater/BundleVerification.h"
#include "updater/UpdateFailure.h"
#include "updater/UpdatePackage.h"

namespace InstallerTasks {

QString verify(const QString &target, const LocalUpdateRequest &request, const QString &updatesDir,
               const std::optional<SealKey> &trustedKey)
{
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
