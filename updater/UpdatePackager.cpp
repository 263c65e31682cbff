/*
 * Builds an update from an installed application folder in two steps. stage() makes the bundle and
 * seals it; publish() zips the bundle, digests the archive and writes the manifest that carries
 * the digest. publish() takes version and build from its options and does not read them from the
 * bundle, so both calls need the same values.
 */
#include "updater/UpdatePackager.h"

#include "Core/Storage/FileKit.h"
#include "updater/BundleInfo.h"
#include "updater/BundleSeal.h"
#include "updater/BundleSwap.h"
#include "updater/UpdateArchive.h"
#include "updater/UpdateJsonKit.h"
#include "updater/UpdateToolRun.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

void UpdatePackagerReplaceFile(const QString &source, const QString &target)
{
    FileKit::removeFile(target);
    FileKit::makePath(QFileInfo(target).path());
    UpdateInstaller::copyTree(source, target);
    // Adds the execute bits to whatever permissions the copy has, so a source file without them
    // still gives a program that can be started.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

} // namespace

void UpdatePackager::stage(const Options &options, const QString &bundlePath)
{
    UpdateInstaller::copyTree(options.installedFolder, bundlePath);
    if (options.program)
        UpdatePackagerReplaceFile(*options.program, bundlePath + QStringLiteral("/bin/Zavelo"));
    if (options.helper)
        UpdatePackagerReplaceFile(*options.helper, bundlePath + QStringLiteral("/libexec/ZaveloUpdater"));
    // The existing info is read and changed, so its other keys stay as they were.
    QJsonObject info = BundleInfo::read(bundlePath);
    info.insert(QStringLiteral("CFBundleShortVersionString"), options.version);
    info.insert(QStringLiteral("CFBundleVersion"), QString::number(options.build));
    FileKit::writeAtomically(BundleInfo::infoPath(bundlePath), UpdateJsonKit::encode(info));
    // Sealing comes last, after the programs and the info have their final content.
    BundleSeal::seal(bundlePath, options.privateKeyPem);
}

UpdateManifest UpdatePackager::publish(const QString &bundlePath, const Options &options, const QString &updatesDir)
{
    FileKit::makePath(updatesDir);
    const QString archive = updatesDir + QLatin1Char('/') + UpdateInstaller::defaultArchiveName;
    // zip adds to an archive that already exists, so entries of an earlier package would stay in
    // the new one.
    FileKit::removeFile(archive);
    // The paths go in as $1 to $3, so spaces or quotes in them are not read as shell code. zip
    // resolves the archive path after the cd, so updatesDir has to be absolute.
    const QFileInfo bundle(bundlePath);
    // zip names entries relative to its working folder: "-C" is not available, so a shell
    // changes into the folder first.
    UpdateInstaller::run(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && exec /usr/bin/zip -q -r -y \"$2\" \"$3\""),
                          QStringLiteral("sh"), bundle.path(), archive, bundle.fileName()},
                         QStringLiteral("无法压缩更新包"));
    UpdateManifest manifest;
    manifest.version = options.version;
    manifest.build = options.build;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Drops the milliseconds, 12:00:05.750 becoming 12:00:05.000, so the returned manifest matches
    // what "update.json" can hold.
    manifest.createdAt = now.addMSecs(-now.time().msec());
    manifest.notes = options.notes;
    manifest.sha256 = UpdateInstaller::digest(archive);
    FileKit::writeAtomically(updatesDir + QStringLiteral("/update.json"), manifest.encode());
    return manifest;
}
