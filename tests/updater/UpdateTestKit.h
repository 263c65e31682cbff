/*
 * Builds the fixtures for updater tests: signing keys, a small application folder, its seal, its
 * zip and the manifest that describes the zip. publishPackage runs the whole path in order, as the
 * seal must be made once the folder is complete and the digest once the archive is. Both key
 * getters keep their key for the life of the process, so a seal made early in a run still belongs
 * to the pair behind trustedKey().
 */
#pragma once

#include "Core/Storage/FileKit.h"
#include "updater/BundleInfo.h"
#include "updater/BundleSeal.h"
#include "updater/SealKey.h"
#include "updater/SealSigner.h"
#include "updater/UpdateArchive.h"
#include "updater/UpdateJsonKit.h"
#include "updater/UpdateManifest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

// Application folders, seals and packages made by the tests themselves, with a key pair
// generated at run time.
namespace UpdateTestKit {

// Generated on the first call and then reused. A fresh key on each call would leave trustedKey()
// unrelated to seals already made.
inline const QByteArray &privateKey()
{
    static const QByteArray key = SealSigner::generatePrivatePem();
    return key;
}

// A second pair, independent of privateKey(). trustedKey() is not derived from it, so it can sign
// as a stranger.
inline const QByteArray &otherPrivateKey()
{
    static const QByteArray key = SealSigner::generatePrivatePem();
    return key;
}

// The public half of privateKey(), the pair that publishPackage seals with.
inline SealKey trustedKey()
{
    return SealKey::fromPublicPem(SealSigner::publicPemOf(privateKey()));
}

// Creates missing parent folders and replaces existing content. ASSERT_TRUE needs a void function
// and leaves only this one, so the caller carries on after a failure.
inline void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    FileKit::makePath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    // Sets the whole permission set, not just additions: 0644 for plain files and 0755 for
    // executables.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    file.setPermissions(permissions);
}

// The build is passed as text because the JSON holds it as a string; makeBundle converts its
// integer.
inline QJsonObject infoFor(const QString &version, const QString &buildText, const QString &executable = QStringLiteral("Zavelo"))
{
    return QJsonObject{{QStringLiteral("CFBundleIdentifier"), BundleInfo::identifier},
                       {QStringLiteral("CFBundleShortVersionString"), version},
                       {QStringLiteral("CFBundleVersion"), buildText},
                       {QStringLiteral("CFBundleExecutable"), executable}};
}

// A small application folder: its program (a shell script), a library and Info.json.
inline void makeBundle(const QString &bundle, const QString &version, qint64 build,
                       const QByteArray &program = QByteArrayLiteral("#!/bin/sh\nexit 0\n"))
{
    writeFile(bundle + QStringLiteral("/bin/Zavelo"), program, true);
    writeFile(bundle + QStringLiteral("/lib/libdemo.so"), QByteArrayLiteral("library bytes"));
    writeFile(BundleInfo::infoPath(bundle), UpdateJsonKit::encode(infoFor(version, QString::number(build))));
}

// `options` go to zip first ("-fz" writes every entry in ZIP64 form).
inline void zipFolder(const QString &parent, const QString &name, const QString &zipPath, const QStringList &options = {})
{
    QProcess zip;
    // Zipping from the parent makes entry names start with `name` instead of an absolute path. A
    // relative zipPath would also be resolved from here.
    zip.setWorkingDirectory(parent);
    zip.start(QStringLiteral("/usr/bin/zip"),
              options + QStringList{QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"), zipPath, name});
    // Waits without a time limit; false here also covers a zip program that did not start.
    ASSERT_TRUE(zip.waitForFinished(-1));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
}

// A constant UTC time, so manifests do not differ between runs or time zones.
inline QDateTime fixedDate()
{
    return QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
}

// Leaves sha256 unset, since it depends on an archive; publishPackage fills it in.
inline UpdateManifest manifest(const QString &version, qint64 build)
{
    UpdateManifest result;
    result.version = version;
    result.build = build;
    result.createdAt = fixedDate();
    result.notes = QStringLiteral("修复若干问题");
    return result;
}

// Seals a bundle of `version`/`build` made in `workDir`, zips it as "Zavelo.app.zip" into
// `updatesDir` (with zip's `zipOptions`) and returns the manifest with its SHA-256.
inline UpdateManifest publishPackage(const QString &workDir, const QString &updatesDir, const QString &version,
                                     qint64 build, const QStringList &zipOptions = {})
{
    const QString bundle = workDir + QStringLiteral("/Zavelo.app");
    makeBundle(bundle, version, build);
    // Sealing follows the last write to the folder and precedes zipping, so the archive holds the
    // folder as sealed.
    BundleSeal::seal(bundle, privateKey());
    FileKit::makePath(updatesDir);
    const QString archive = updatesDir + QStringLiteral("/Zavelo.app.zip");
    zipFolder(workDir, QStringLiteral("Zavelo.app"), archive, zipOptions);
    UpdateManifest result = manifest(version, build);
    result.sha256 = UpdateInstaller::digest(archive);
    return result;
}

} // namespace UpdateTestKit
