/*
 * Runs the Linux installer platform against real processes and a real package in a temporary
 * folder. The first test starts two copies of cat from a made-up bundle, asks the platform which
 * of them counts as the running application, then ends that one through the watcher and checks
 * what the watcher and a fresh lookup say afterwards. The second test hands the platform a stop
 * callback with a verification request, waits on the returned future for the cancellation, and
 * then lets the same request run through on the same platform object.
 */
#include "Core/Storage/Backup/CancellationError.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "updater/Installer/LinuxInstallerPlatform.h"
#include "updater/Installer/PidfdProcess.h"
#include "updater/UpdatePackage.h"
#include "updater/UpdateTestKit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

// A stand-in program (cat waiting on its input) run from "<folder>.app/bin" is seen as a
// running copy of that folder, watched through its pidfd until it ends.
TEST(LinuxInstallerPlatformTest, RunningCopiesAreFoundByTheirProgramFolder)
{
    TempRoot root;
    // The path is resolved first because bundlePath() is compared with this string further down.
    const QString bundle = QDir(root.path()).canonicalPath() + QStringLiteral("/Zavelo.app");
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/libexec")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/cat"), bundle + QStringLiteral("/bin/Zavelo")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/cat"), bundle + QStringLiteral("/libexec/ZaveloUpdater")));

    LinuxInstallerPlatform platform(std::nullopt);
    QProcess helper;
    // cat blocks while QProcess holds its input pipe open, so the process stays alive until the
    // test ends it.
    helper.start(bundle + QStringLiteral("/libexec/ZaveloUpdater"), QStringList());
    ASSERT_TRUE(helper.waitForStarted());
    // Asked before the application starts, so a true answer here could only come from the libexec
    // program.
    EXPECT_FALSE(platform.isRunningCopy(bundle)) << "the installer itself is no running copy";

    QProcess app;
    app.start(bundle + QStringLiteral("/bin/Zavelo"), QStringList());
    ASSERT_TRUE(app.waitForStarted());
    EXPECT_TRUE(platform.isRunningCopy(bundle));
    EXPECT_FALSE(platform.isRunningCopy(QDir(root.path()).canonicalPath() + QStringLiteral("/Other.app")));

    const qint64 pid = app.processId();
    const std::unique_ptr<RunningApp> watched = platform.processById(pid);
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->bundlePath(), bundle);
    EXPECT_FALSE(watched->isTerminated());
    EXPECT_FALSE(watched->isFinishedLaunching());
    watched->terminate();
    EXPECT_TRUE(app.waitForFinished());
    // waitForFinished() has reaped the child by now, so the watcher must answer for a process that
    // no longer exists, and still know its folder.
    EXPECT_TRUE(watched->isTerminated());
    EXPECT_EQ(watched->bundlePath(), bundle);
    // End of input lets cat exit by itself.
    helper.closeWriteChannel();
    EXPECT_TRUE(helper.waitForFinished());
    EXPECT_FALSE(platform.processById(pid));
}

// A stop reaches the verification on its own thread: it ends between two pieces, whether
// it was asked before the first or while the package was being unpacked, and takes its
// staging folder with it.
TEST(LinuxInstallerPlatformTest, AVerificationAskedToStopEndsAndLeavesNoStagingFolder)
{
    TempRoot root;
    const QString target = QDir(root.path()).canonicalPath() + QStringLiteral("/opt/Zavelo.app");
    const QString updates = QDir(root.path()).canonicalPath() + QStringLiteral("/data/.updates");
    UpdateTestKit::makeBundle(target, QStringLiteral("4.3.0"), 11);
    LocalUpdateRequest request;
    request.targetPath = target;
    request.currentBuild = 11;
    request.manifest = UpdateTestKit::publishPackage(root.filePath(QStringLiteral("work")), updates,
                                                     QStringLiteral("4.3.1"), 12);
    // Turns true once a staging folder holds Zavelo.app, that is, after unpacking has begun.
    const auto unpacking = [updates] {
        for (const QString &staging : QDir(updates).entryList({QStringLiteral(".staging-*")}, QDir::Dirs | QDir::Hidden)) {
            if (QFileInfo::exists(updates + QLatin1Char('/') + staging + QStringLiteral("/Zavelo.app")))
                return true;
        }
        return false;
    };
    const struct {
        const char *when;
        CancellationError::StopRequest stop;
    } cases[] = {
        {"before it starts", [] { return true; }},
        {"while unpacking", unpacking},
    };
    LinuxInstallerPlatform platform(UpdateTestKit::trustedKey());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        // QFuture rethrows the exception of the other thread in waitForFinished().
        EXPECT_THROW(platform.verify(target, request, updates, c.stop).waitForFinished(), CancellationError);
        // Also needed by the next case: a leftover folder would make its stop true at once.
        EXPECT_TRUE(QDir(updates).entryList({QStringLiteral(".staging-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    }
    // The same request with a stop that stays false succeeds, so the exceptions above came from
    // the stop and not from the package.
    const QString staging = platform.verify(target, request, updates, [] { return false; }).result();
    EXPECT_TRUE(QFileInfo::exists(UpdateInstaller::stagedApp(staging) + QStringLiteral("/bin/Zavelo")));
}
