/*
 * Plays the whole local update with the real tools: openssl, the install script, cmake and the
 * packaging program run as child processes. Their results, an installed folder, a key pair and a
 * signed package, then go to the installer's verify and swap, which are called directly in the
 * test process. All output is kept under one temporary home, and each step needs the files made by
 * the one before it.
 */
#include "support/TempRoot.h"
#include "updater/BundleInfo.h"
#include "updater/Installer/InstallerTasks.h"
#include "updater/LocalUpdateRequest.h"
#include "updater/SealKey.h"
#include "updater/UpdateManifest.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The repository this build was made from: the folder above this test's sources that holds
// the install script.
QString localInstallSourceRoot()
{
    // cdUp returns false at the file system root, which ends the loop even when no folder above
    // holds the script.
    QDir folder(QStringLiteral(QT_TESTCASE_SOURCEDIR));
    while (!folder.exists(QStringLiteral("scripts/install.sh")) && folder.cdUp()) {}
    return folder.absolutePath();
}
// Set before main runs. It is the working directory of each command, which is why the script can
// be given by a relative path.
const QString localInstallSource = localInstallSourceRoot();

// Runs a command of the developer's steps; its error output when it fails.
QString localInstallRun(const QString &program, const QStringList &arguments,
                        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    // An empty string means success, so callers compare with QString() and a mismatch prints the
    // error output of the command.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(localInstallSource);
    process.start(program, arguments);
    // waitForFinished is false both when the program cannot start and after ten minutes. The exit
    // status is tested before the exit code because the code means nothing after a crash.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString();
}

} // namespace

// The README's local update, step by step: a key pair made with openssl, the application
// installed with scripts/install.sh, a newer build's package made with zavelo-package and
// that key, and the installer's checks and swap with that key as its built-in one.
TEST(LocalInstallUpdateTest, AFolderInstalledByTheScriptTakesAPackageSealedWithTheBuildsKey)
{
    const TempRoot home;
    const QString privateKey = home.filePath(QStringLiteral("zavelo-update-private.pem"));
    const QString publicKey = home.filePath(QStringLiteral("zavelo-update-public.pem"));
    ASSERT_EQ(localInstallRun(QStringLiteral("openssl"),
                              {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                               QStringLiteral("-out"), privateKey}),
              QString());
    ASSERT_EQ(localInstallRun(QStringLiteral("openssl"),
                              {QStringLiteral("pkey"), QStringLiteral("-in"), privateKey, QStringLiteral("-pubout"),
                               QStringLiteral("-out"), publicKey}),
              QString());

    QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
    // With HOME replaced, the script installs under the temporary folder instead of the
    // developer's own. An inherited XDG_DATA_HOME could still point outside it, so it is removed.
    user.insert(QStringLiteral("HOME"), home.path());
    user.remove(QStringLiteral("XDG_DATA_HOME"));
    user.insert(QStringLiteral("ZAVELO_INSTALL_BUILD"), QStringLiteral(ZAVELO_BINARY_DIR));
    ASSERT_EQ(localInstallRun(QStringLiteral("bash"), {QStringLiteral("scripts/install.sh")}, user), QString());
    const QString installed = home.filePath(QStringLiteral(".local/opt/Zavelo.app"));
    ASSERT_TRUE(QFile::exists(installed + QStringLiteral("/bin/Zavelo")));
    // The package below gets this number plus one, so it counts as newer whatever number the build
    // carries: 11 installed gives 12 packaged.
    const qint64 build = BundleInfo::buildOf(BundleInfo::read(installed)).value_or(0);

    const QString newer = home.filePath(QStringLiteral("new/Zavelo.app"));
    const QString updates = home.filePath(QStringLiteral("ZaveloData/.updates"));
    // The newer application is the same build installed to a second prefix; the version and build
    // number given to the packaging tool are what set it apart.
    ASSERT_EQ(localInstallRun(
                  QStringLiteral("cmake"),
                  {QStringLiteral("--install"), QStringLiteral(ZAVELO_BINARY_DIR), QStringLiteral("--prefix"), newer}),
              QString());
    ASSERT_EQ(localInstallRun(QStringLiteral(ZAVELO_BINARY_DIR "/tools/zavelo-package"),
                              {QStringLiteral("--from"), newer, QStringLiteral("--version"), QStringLiteral("4.3.0"),
                               QStringLiteral("--build"), QString::number(build + 1), QStringLiteral("--key"),
                               privateKey, QStringLiteral("--updates"), updates}),
              QString());

    QFile manifestFile(updates + QStringLiteral("/update.json"));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    // The request is filled in memory and names no parent process, since verify and swap are
    // called here without a running application.
    LocalUpdateRequest request;
    request.targetPath = installed;
    request.currentBuild = build;
    request.manifest = UpdateManifest::decode(manifestFile.readAll());
    QFile publicPem(publicKey);
    ASSERT_TRUE(publicPem.open(QIODevice::ReadOnly));
    const std::optional<SealKey> key = SealKey::fromPublicPem(publicPem.readAll());

    QString staging;
    try {
        // verify returns the staging path that swap takes, so the order is fixed. Both get the
        // public half of the key that sealed the package.
        staging = InstallerTasks::verify(installed, request, updates, key);
        InstallerTasks::swap(staging, installed, request, key);
    } catch (const std::exception &error) {
        // FAIL returns from the test, so the build number below is read only after a swap that did
        // not throw.
        FAIL() << error.what();
    }
    EXPECT_EQ(BundleInfo::buildOf(BundleInfo::read(installed)), build + 1);
}
