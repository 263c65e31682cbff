/*
 * Drives InstallSequence through whole update runs and checks what each run leaves on disk, in the
 * status file and in the sequence's own state. A test builds an InstallScene, sets what the fake
 * platform will answer, hands the request's path to perform, and then moves the manual clock so
 * that polls and time limits come round. Bundles are real folders under a temporary root, while
 * processes are fakes that quit when a test sets their terminated flag. Verification and swap
 * answer with futures, so a test that keeps the promise decides when that step ends. The fakes
 * must be set before the step that asks them.
 */
#include "Core/Storage/Backup/CancellationError.h"
#include "support/ManualScheduler.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "updater/Installer/FakeInstallerPlatform.h"
#include "updater/Installer/InstallSequence.h"
#include "updater/UpdateTestKit.h"
#include "updater/BundleSwap.h"
#include "updater/LocalUpdateStatus.h"
#include "updater/UpdatePackage.h"

#include <QDir>
#include <QSignalSpy>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Phase = LocalUpdateStatus::Phase;

namespace {

// Gives a future that already holds its result, so a step built on it has nothing to wait for. The
// future shares the promise's state and outlives it, but finish() has to come first: a QPromise
// destroyed unfinished cancels its future.
QFuture<QString> InstallSequenceTestReady(const QString &value)
{
    QPromise<QString> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

// An installed 4.3.0 (11) at "opt/Zavelo.app", its running process 100, a staged 4.3.1
// (12) and a request in the data root's update folder, over fakes and a manual clock.
struct InstallScene {
    // Order matters here: the paths below are built from root, and members are destroyed in
    // reverse, so the sequence goes before the platform and clock it works on.
    TempRoot root;
    ManualScheduler clock;
    FakeInstallerPlatform platform;
    // canonicalPath gives an empty string for a folder that does not exist, so root must be on
    // disk by now. It also resolves links, so target and updates share one spelling of the root.
    QString target = QDir(root.path()).canonicalPath() + QStringLiteral("/opt/Zavelo.app");
    QString updates = QDir(root.path()).canonicalPath() + QStringLiteral("/data/.updates");
    QString staging = updates + QStringLiteral("/.staging-TEST");
    // Shared with platform.processes, so a test that sets app->terminated changes what the
    // platform sees.
    std::shared_ptr<FakeProcessState> app = std::make_shared<FakeProcessState>();
    QString requestPath;
    std::unique_ptr<InstallSequence> sequence;
    // Counts quitRequested. After a run, 1 means the installer ended by itself and 0 that it stays
    // open to show a result.
    int quitRequests = 0;

    InstallScene()
    {
        UpdateTestKit::makeBundle(target, QStringLiteral("4.3.0"), 11);
        UpdateTestKit::makeBundle(UpdateInstaller::stagedApp(staging), QStringLiteral("4.3.1"), 12);
        // The pid and bundle agree with the request's parentPID and targetPath below. The refusal
        // test breaks this match from the application's side.
        app->pid = 100;
        app->bundle = target;
        platform.processes[100] = app;
        // Captures this, as makeSequence does, so a scene has to stay where it was built. The
        // staging path is read when verification is asked for, not here.
        platform.verifyResult = [this] { return InstallSequenceTestReady(staging); };
        // Does a real replacement on disk inside the call, with a last callback that does nothing.
        // The future is therefore finished on return, and an exception from replace would leave
        // this lambda instead of travelling in the future.
        platform.swapResult = [](const QString &stagingFolder, const QString &to, const LocalUpdateRequest &request) {
            return InstallSequenceTestReady(UpdateInstaller::replace(
                UpdateInstaller::stagedApp(stagingFolder), to, request.manifest, &UpdateInstaller::moveItem,
                [](const QString &, const UpdateManifest &) {}));
        };
        LocalUpdateRequest request;
        request.targetPath = target;
        request.parentPID = 100;
        request.currentBuild = 11;
        request.manifest = UpdateTestKit::manifest(QStringLiteral("4.3.1"), 12);
        // The returned path is what perform takes and what status() starts from.
        requestPath = LocalUpdateRequest::write(request, updates);
        makeSequence();
    }

    // Ties the sequence's date and its timers to the same manual clock, so advance(300ms) both
    // runs what is due and moves the date on by 300 ms. The bare count of now() goes to addMSecs,
    // so it has to be in milliseconds.
    void makeSequence()
    {
        const QDateTime start = UpdateTestKit::fixedDate();
        sequence = std::make_unique<InstallSequence>(InstallSequence::Environment{
            &platform, [this, start] { return start.addMSecs(clock.now().count()); }, clock.scheduler()});
        // The sequence is the connection's context as well as its sender, so replacing the
        // sequence drops the connection while the count carries on.
        QObject::connect(sequence.get(), &InstallSequence::quitRequested, sequence.get(), [this] { ++quitRequests; });
    }

    // A process that passes confirmation as it stands: it runs from the target, has finished
    // launching, and has a pid other than the asking process's 100. Tests spoil one of these to
    // make it fail. It is not in platform.processes; a test hands it over through
    // platform.launches.
    std::shared_ptr<FakeProcessState> newInstance(qint64 pid = 200)
    {
        auto instance = std::make_shared<FakeProcessState>();
        instance->pid = pid;
        instance->bundle = target;
        instance->finishedLaunching = true;
        return instance;
    }

    // Reads the file anew on each call, so a copy kept in a test does not follow later changes.
    LocalUpdateStatus status() const { return LocalUpdateStatus::read(requestPath); }
    QString relaunchError() const
    {
        QFile file(updates + QStringLiteral("/relaunch-error.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }
    static QString versionAt(const QString &bundle)
    {
        return QFileInfo::exists(bundle)
            ? BundleInfo::read(bundle).value(QStringLiteral("CFBundleShortVersionString")).toString()
            : QStringLiteral("<none>");
    }
    QString versionAtTarget() const { return versionAt(target); }
    // Lists folders in the backup folder beside the target whose names end in the suffix. A backup
    // folder that does not exist gives an empty list.
    QStringList backups(const QString &suffix) const
    {
        return QDir(QFileInfo(target).path() + QLatin1Char('/') + UpdateInstaller::backupFolderName)
            .entryList({QStringLiteral("*") + suffix}, QDir::Dirs);
    }
};

} // namespace

// Every earlier copy of the application and the package stay: the user may still want any
// of them back.
TEST(InstallSequenceTest, AConfirmedUpdateIsRecordedKeepsEveryCopyAndEndsTheInstaller)
{
    InstallScene scene;
    // The flag picks the kind of copy: false gives a name that is counted as ".backup", true one
    // counted as ".failed".
    const QString earlierBackup = UpdateInstaller::recoveryPath(scene.target, false);
    UpdateTestKit::makeBundle(earlierBackup, QStringLiteral("4.2.0"), 10);
    const QString earlierFailed = UpdateInstaller::recoveryPath(scene.target, true);
    UpdateTestKit::makeBundle(earlierFailed, QStringLiteral("4.2.1"), 10);
    const QString package = scene.updates + QStringLiteral("/Zavelo.app.zip");
    scene.root.write(QStringLiteral("data/.updates/Zavelo.app.zip"), QByteArrayLiteral("package"));
    scene.platform.launches = {scene.newInstance()};
    // Verification has already ended, so perform gets as far as readyToQuit before it returns,
    // with no clock movement.
    scene.sequence->perform(scene.requestPath);
    EXPECT_EQ(scene.status().phase, Phase::readyToQuit);
    EXPECT_EQ(scene.status().helperPID, 999);
    EXPECT_TRUE(scene.sequence->buttonEnabled());

    // The application still runs through these 300 ms, so nothing is swapped. Once it has
    // terminated, the next 100 ms are enough for a poll to see it, swap the bundles and open the
    // new version.
    scene.clock.advance(300ms);
    scene.app->terminated = true;
    scene.clock.advance(100ms);
    EXPECT_FALSE(scene.sequence->buttonEnabled());
    EXPECT_EQ(scene.versionAtTarget(), QStringLiteral("4.3.1"));
    EXPECT_EQ(scene.sequence->message(), QStringLiteral("正在打开新版 Zavelo…"));
    EXPECT_EQ(scene.quitRequests, 0);
    // An opened version counts as confirmed only after it has stayed alive for a settling second,
    // which is why no quit was requested just before.
    scene.clock.advance(1s);

    EXPECT_EQ(scene.quitRequests, 1);
    const LocalUpdateStatus status = scene.status();
    EXPECT_EQ(status.phase, Phase::completed);
    EXPECT_EQ(status.message, QStringLiteral("已更新到 4.3.1（12）"));
    ASSERT_TRUE(status.backupPath);
    // The reported backup is the copy this run replaced, build 11, not the older build 10 made
    // above.
    EXPECT_EQ(BundleInfo::read(*status.backupPath).value(QStringLiteral("CFBundleVersion")).toString(), QStringLiteral("11"));
    EXPECT_EQ(scene.relaunchError(), QString());
    EXPECT_FALSE(QFileInfo::exists(scene.staging));
    // The earlier backup plus the one from this run. The failed copies stay at one, since nothing
    // failed here.
    EXPECT_EQ(scene.backups(QStringLiteral(".backup")).size(), 2);
    EXPECT_EQ(scene.backups(QStringLiteral(".failed")).size(), 1);
    EXPECT_EQ(scene.versionAt(earlierBackup), QStringLiteral("4.2.0"));
    EXPECT_EQ(scene.versionAt(earlierFailed), QStringLiteral("4.2.1"));
    EXPECT_TRUE(QFileInfo::exists(package));
    EXPECT_EQ(scene.platform.readyFiles.size(), 1);
    EXPECT_EQ(QFileInfo(scene.platform.readyFiles.first()).path(), LocalUpdateRequest::folderOf(scene.requestPath));
}

// Each case opens an instance that fails confirmation in its own way. The sequence gets it out of
// the way, moves the new bundle to a ".failed" copy, puts 4.3.0 back and opens it, so two launches
// are needed: the rejected instance and pid 300 for the old version.
TEST(InstallSequenceTest, ANewVersionThatIsNotConfirmedIsRolledBack)
{
    const QString undone = QStringLiteral("新版启动失败，已恢复并重新打开旧版本。失败副本保留在：");
    const struct {
        const char *label;
        std::function<void(InstallScene &, FakeProcessState &)> shape;
        // Time to run after the swap: 0 ms where the instance is rejected at once, 15100 ms to
        // pass the launch limit. A negative value picks the branch where the instance dies.
        std::chrono::milliseconds runFor;
        // An instance that has already died is not asked to quit, hence 0 in the last case.
        int terminateRequests;
    } cases[] = {
        {"the asking process's pid", [](InstallScene &, FakeProcessState &p) { p.pid = 100; }, 0ms, 1},
        {"another folder", [](InstallScene &s, FakeProcessState &p) { p.bundle = s.root.path(); }, 0ms, 1},
        {"never finishes launching", [](InstallScene &, FakeProcessState &p) { p.finishedLaunching = false; }, 15100ms, 1},
        {"dies in the settle second", [](InstallScene &, FakeProcessState &) {}, -1ms, 0},
    };
    for (const auto &c : cases) {
        InstallScene scene;
        auto instance = scene.newInstance();
        c.shape(scene, *instance);
        scene.platform.launches = {instance, scene.newInstance(300)};
        scene.sequence->perform(scene.requestPath);
        scene.app->terminated = true;
        scene.clock.advance(100ms);
        if (c.runFor < 0ms) {
            // The death falls 500 ms into the settling second, and 600 ms more bring the total to
            // 1100 ms, past its end.
            scene.clock.advance(500ms);
            instance->terminated = true;
            scene.clock.advance(600ms);
        } else {
            scene.clock.advance(c.runFor);
        }
        EXPECT_EQ(instance->terminateRequests, c.terminateRequests) << c.label;
        EXPECT_EQ(scene.versionAtTarget(), QStringLiteral("4.3.0")) << c.label;
        ASSERT_EQ(scene.backups(QStringLiteral(".failed")).size(), 1) << c.label;
        // The backup itself was moved back to the target, so none is left and the status names no
        // backup path.
        EXPECT_TRUE(scene.backups(QStringLiteral(".backup")).isEmpty()) << c.label;
        const LocalUpdateStatus status = scene.status();
        EXPECT_EQ(status.phase, Phase::failed) << c.label;
        EXPECT_TRUE(status.message.startsWith(undone)) << c.label;
        EXPECT_FALSE(status.backupPath) << c.label;
        // One text reaches the user three ways: the status file, relaunch-error.txt and, under a
        // heading, the window's message.
        EXPECT_EQ(scene.relaunchError(), status.message) << c.label;
        EXPECT_EQ(scene.sequence->message(), QStringLiteral("更新未完成\n") + status.message) << c.label;
        EXPECT_EQ(scene.sequence->buttonTitle(), QStringLiteral("关闭")) << c.label;
        EXPECT_EQ(scene.platform.opened.size(), 2) << c.label;
        EXPECT_EQ(scene.quitRequests, 0) << c.label;
    }
}

TEST(InstallSequenceTest, ANewVersionThatWillNotQuitStaysAndNamesTheBackupTwice)
{
    InstallScene scene;
    auto instance = scene.newInstance();
    instance->finishedLaunching = false;
    // This instance ignores the request to quit. The old version is not put back under a running
    // application, so 4.3.1 stays at the target.
    instance->quitsOnTerminate = false;
    scene.platform.launches = {instance};
    scene.sequence->perform(scene.requestPath);
    scene.app->terminated = true;
    scene.clock.advance(100ms);
    // Covers two waits in a row: for the launch to finish, then for the instance to quit after
    // being asked. Both are over by 25.3 s.
    scene.clock.advance(15s + 10s + 300ms);
    const LocalUpdateStatus status = scene.status();
    ASSERT_TRUE(status.backupPath);
    EXPECT_EQ(status.message, QStringLiteral("新版尚未退出，暂不恢复旧版。请先退出 Zavelo，旧版本保留在：") + *status.backupPath
                                  + QStringLiteral("\n旧版本保留在：") + *status.backupPath);
    EXPECT_EQ(scene.versionAtTarget(), QStringLiteral("4.3.1"));
}

TEST(InstallSequenceTest, OpeningTheNewVersionFailsAndReopeningFailsToo)
{
    InstallScene scene;
    // No launches were set, so each attempt to open an application fails with "launch failed", and
    // that text becomes the status message.
    scene.sequence->perform(scene.requestPath);
    scene.app->terminated = true;
    scene.clock.advance(100ms);
    EXPECT_EQ(scene.status().message, QStringLiteral("launch failed"));
    EXPECT_EQ(scene.versionAtTarget(), QStringLiteral("4.3.0"));
    // The new version, the old version, and once more from the failure path.
    EXPECT_EQ(scene.platform.opened.size(), 3);
}

TEST(InstallSequenceTest, WaitingForTheApplicationEndsByQuitCancelOrTime)
{
    const QString cancelled = QStringLiteral("已取消更新，当前应用保持不变");
    const struct {
        const char *label;
        std::function<void(InstallScene &)> during;
        QString expected;
        // True where the installer stays open with the result. The cancel button ends it without
        // one, while the cancel marker and the time limit show one.
        bool resultWindow;
        bool installed;
    } cases[] = {
        {"cancel marker", [](InstallScene &s) {
             // root.write takes a path relative to the root, so the root and its slash are cut
             // off: with a root of "/tmp/r", "/tmp/r/data/x" becomes "data/x". The folder's path
             // has to begin with root.path() for this to work.
             s.root.write(QFileInfo(LocalUpdateRequest::folderOf(s.requestPath)).absoluteFilePath().mid(s.root.path().size() + 1)
                              + QStringLiteral("/cancel"), QByteArray());
         }, cancelled, true, false},
        {"cancel button", [](InstallScene &s) { s.sequence->cancelUpdate(); }, cancelled, false, false},
        {"quit and cancel in one round", [](InstallScene &s) {
             // Both happen between two polls, and the quit wins: the update goes through although
             // cancelling was asked for first.
             s.sequence->cancelUpdate();
             s.app->terminated = true;
         }, QStringLiteral("已更新到 4.3.1（12）"), false, true},
        {"never quits", [](InstallScene &) {}, QStringLiteral("Zavelo 尚未退出，更新已取消。请保存当前内容后重试。"), true, false},
    };
    for (const auto &c : cases) {
        InstallScene scene;
        scene.platform.launches = {scene.newInstance()};
        scene.sequence->perform(scene.requestPath);
        scene.clock.advance(150ms);
        c.during(scene);
        // Long enough to outlast the wait for an application that never quits, and in the
        // installed case also the settling second.
        scene.clock.advance(31s);
        EXPECT_EQ(scene.status().message, c.expected) << c.label;
        EXPECT_EQ(scene.sequence->isResult(), c.resultWindow) << c.label;
        EXPECT_EQ(scene.quitRequests, c.resultWindow ? 0 : 1) << c.label;
        EXPECT_EQ(scene.versionAtTarget(), c.installed ? QStringLiteral("4.3.1") : QStringLiteral("4.3.0")) << c.label;
        EXPECT_FALSE(QFileInfo::exists(scene.staging)) << c.label;
        if (!c.installed) {
            // The application never quit in these cases, so there is nothing to reopen.
            EXPECT_TRUE(scene.platform.opened.isEmpty()) << c.label;
        }
    }
}

TEST(InstallSequenceTest, CancellingDuringVerificationIsNoticedWhenItEnds)
{
    InstallScene scene;
    QPromise<QString> verification;
    scene.platform.verifyResult = [&] { return verification.future(); };
    verification.start();
    scene.sequence->perform(scene.requestPath);
    EXPECT_TRUE(scene.sequence->isBusy());
    scene.sequence->cancelUpdate();
    EXPECT_FALSE(scene.sequence->buttonEnabled());
    // Cancelling only leaves a mark while verification runs. The status stays at preparing until
    // the future ends and the sequence looks at the mark.
    EXPECT_EQ(scene.status().phase, Phase::preparing);
    verification.addResult(scene.staging);
    verification.finish();
    // Lets work queued on the event loop by the finished future run before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(scene.sequence->isBusy());
    EXPECT_EQ(scene.relaunchError(), QStringLiteral("已取消更新，当前应用保持不变"));
    EXPECT_EQ(scene.quitRequests, 1);
    EXPECT_FALSE(QFileInfo::exists(scene.staging));
}

TEST(InstallSequenceTest, AFailureAfterTheQuitReopensOnlyWhenNoCopyRuns)
{
    for (const bool copyRuns : {false, true}) {
        InstallScene scene;
        scene.platform.runningCopy = copyRuns;
        scene.platform.launches = {scene.newInstance()};
        // The failure travels inside the future and nothing on disk is touched. By then the
        // application has quit, so it is reopened unless the platform reports a running copy.
        scene.platform.swapResult = [](const QString &, const QString &, const LocalUpdateRequest &) {
            QPromise<QString> promise;
            promise.start();
            promise.setException(std::make_exception_ptr(ZaveloError(QStringLiteral("磁盘已满"))));
            promise.finish();
            return promise.future();
        };
        scene.sequence->perform(scene.requestPath);
        scene.app->terminated = true;
        scene.clock.advance(100ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(scene.status().message, QStringLiteral("磁盘已满"));
        EXPECT_EQ(scene.platform.opened.size(), copyRuns ? 0 : 1);
    }
}

TEST(InstallSequenceTest, RequestsAndApplicationsThatDoNotMatchAreRefused)
{
    const QString mismatch = QStringLiteral("当前运行的 Zavelo 与更新目标不一致，请重新检查更新");
    const struct {
        const char *label;
        // Runs on a finished scene before perform, so it spoils a setup that would otherwise be
        // accepted.
        std::function<void(InstallScene &)> shape;
        QString expected;
    } cases[] = {
        {"no such process", [](InstallScene &s) { s.platform.processes.clear(); }, mismatch},
        {"another identifier", [](InstallScene &s) { s.app->identifier = QStringLiteral("org.example"); }, mismatch},
        {"another folder", [](InstallScene &s) { s.app->bundle = s.root.path(); }, mismatch},
        {"lock held elsewhere", [](InstallScene &s) {
             // A flock lock belongs to the open file description, so this descriptor shuts out
             // another open of the same file even within one process. Each case has its own root,
             // so the lock does not reach the next one.
             const int fd = ::open(QFile::encodeName(QFileInfo(s.target).path() + QStringLiteral("/.Zavelo-update.lock")).constData(),
                                   O_RDWR | O_CREAT, 0600);
             ::flock(fd, LOCK_EX);
             // Left open for the test's life: another installer holds it.
         }, QStringLiteral("另一次更新正在进行，或安装目录不可写，请稍后重试")},
        {"link at the lock's name", [](InstallScene &s) {
             // A symbolic link in the lock file's place is refused with the same message as a lock
             // that is held.
             QFile::link(s.root.filePath(QStringLiteral("elsewhere")), QFileInfo(s.target).path() + QStringLiteral("/.Zavelo-update.lock"));
         }, QStringLiteral("另一次更新正在进行，或安装目录不可写，请稍后重试")},
    };
    for (const auto &c : cases) {
        InstallScene scene;
        c.shape(scene);
        scene.sequence->perform(scene.requestPath);
        EXPECT_EQ(scene.status().message, c.expected) << c.label;
        EXPECT_EQ(scene.relaunchError(), c.expected) << c.label;
        EXPECT_TRUE(scene.sequence->isResult()) << c.label;
        EXPECT_TRUE(scene.platform.opened.isEmpty()) << c.label;
    }
}

TEST(InstallSequenceTest, ARequestOutsideAnUpdateFolderGetsNoReportsBesideIt)
{
    InstallScene scene;
    const QString stray = scene.root.filePath(QStringLiteral("a/b/c/install.zaveloupdate"));
    scene.root.write(QStringLiteral("a/b/c/install.zaveloupdate"), QByteArrayLiteral("{}"));
    // The place of the request is refused, so the failure shows only in the window's message. A
    // refused request inside the update folder also gets a status and a relaunch-error.txt.
    scene.sequence->perform(stray);
    EXPECT_EQ(scene.sequence->message(), QStringLiteral("更新未完成\n更新请求位置无效"));
    EXPECT_FALSE(QFileInfo::exists(scene.root.filePath(QStringLiteral("a/b/c/status.json"))));
    EXPECT_FALSE(QFileInfo::exists(scene.root.filePath(QStringLiteral("relaunch-error.txt"))));
    EXPECT_FALSE(QFileInfo::exists(scene.root.filePath(QStringLiteral("a/relaunch-error.txt"))));
}

// SIGTERM ends the run in order wherever it stands: the installer ends, its staging folder
// is gone, the status file never stays at "installing", the installed folder holds a whole
// version, and an application that had already quit is opened again.
TEST(InstallSequenceTest, TerminationEndsTheRunInOrderAtEveryStage)
{
    const QString interrupted = QStringLiteral("更新被中断，当前应用保持不变");
    const QString putBack = QStringLiteral("更新被中断，已恢复并重新打开旧版本。新版副本保留在：");
    // Lives outside the callbacks, so a promise started in before can be finished in after, once
    // the signal has come.
    struct Held {
        QPromise<QString> verification;
        QPromise<QString> swap;
        std::function<void()> finishSwap;
    };
    const struct {
        const char *label;
        // Brings the run to the moment of the signal; `held` keeps the tasks it holds.
        std::function<void(InstallScene &, Held &)> before;
        // What runs on after it: held tasks end, polls come round.
        std::function<void(InstallScene &, Held &)> after;
        // Compared as a beginning only, since the put-back text goes on with the path of the kept
        // copy.
        QString message;
        QString version;
        // Whether an application was opened during the run: the old version again or, in the last
        // case, the new one.
        bool reopened;
    } cases[] = {
        {"while verifying",
         [](InstallScene &s, Held &held) {
             held.verification.start();
             s.platform.verifyResult = [&held] { return held.verification.future(); };
             s.sequence->perform(s.requestPath);
         },
         [](InstallScene &s, Held &held) {
             held.verification.addResult(s.staging);
             held.verification.finish();
         },
         interrupted, QStringLiteral("4.3.0"), false},
        {"waiting for the application to quit",
         [](InstallScene &s, Held &) {
             s.sequence->perform(s.requestPath);
             s.clock.advance(150ms);
         },
         [](InstallScene &s, Held &) { s.clock.advance(100ms); }, interrupted, QStringLiteral("4.3.0"), false},
        {"as the application quits",
         [](InstallScene &s, Held &) {
             s.sequence->perform(s.requestPath);
             s.clock.advance(150ms);
             // Set after the last poll, so the sequence has not yet seen the quit when the signal
             // comes. It still has to open the application again.
             s.app->terminated = true;
         },
         [](InstallScene &s, Held &) { s.clock.advance(100ms); }, interrupted, QStringLiteral("4.3.0"), true},
        {"while swapping",
         [](InstallScene &s, Held &held) {
             held.swap.start();
             s.platform.swapResult = [&held](const QString &staging, const QString &to, const LocalUpdateRequest &request) {
                 // Puts the replacement off until after the signal. The arguments are copied
                 // because the references end with this call. When it runs, 4.3.1 is installed
                 // first and the sequence then puts 4.3.0 back.
                 held.finishSwap = [&held, staging, to, request] {
                     held.swap.addResult(UpdateInstaller::replace(UpdateInstaller::stagedApp(staging), to, request.manifest,
                                                                  &UpdateInstaller::moveItem,
                                                                  [](const QString &, const UpdateManifest &) {}));
                     held.swap.finish();
                 };
                 return held.swap.future();
             };
             s.sequence->perform(s.requestPath);
             s.app->terminated = true;
             s.clock.advance(100ms);
             EXPECT_EQ(s.status().phase, Phase::installing);
         },
         [](InstallScene &, Held &held) { held.finishSwap(); }, putBack, QStringLiteral("4.3.0"), true},
        {"once the new version was opened",
         [](InstallScene &s, Held &) {
             auto starting = s.newInstance();
             // Still launching when the signal comes. The update is reported as completed and the
             // new version kept, without waiting for the confirmation.
             starting->finishedLaunching = false;
             s.platform.launches = {starting};
             s.sequence->perform(s.requestPath);
             s.app->terminated = true;
             s.clock.advance(100ms);
         },
         [](InstallScene &s, Held &) { s.clock.advance(100ms); }, QStringLiteral("已更新到 4.3.1（12）"),
         QStringLiteral("4.3.1"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        InstallScene scene;
        Held held;
        // Set ahead of before, so a case can put its own instance in its place.
        if (scene.platform.launches.isEmpty())
            scene.platform.launches = {scene.newInstance()};
        c.before(scene, held);
        scene.sequence->terminate();
        EXPECT_FALSE(scene.sequence->buttonEnabled());
        c.after(scene, held);
        QCoreApplication::processEvents();

        EXPECT_EQ(scene.quitRequests, 1) << "the installer ends without a result window";
        EXPECT_FALSE(scene.sequence->isResult());
        EXPECT_FALSE(QFileInfo::exists(scene.staging));
        const LocalUpdateStatus status = scene.status();
        EXPECT_NE(status.phase, Phase::installing);
        EXPECT_TRUE(status.message.startsWith(c.message)) << status.message.toStdString();
        EXPECT_EQ(scene.versionAtTarget(), c.version);
        EXPECT_EQ(scene.platform.opened.size(), c.reopened ? 1 : 0);
    }

    // No run, or one already over: the installer just ends.
    InstallScene idle;
    idle.sequence->terminate();
    EXPECT_EQ(idle.quitRequests, 1);
}

// The signal reaches a verification that runs: it is asked to stop, and when it ends with
// the stop (its own staging folder gone) the run ends as interrupted, not as a failure.
TEST(InstallSequenceTest, TerminationAsksARunningVerificationToStop)
{
    InstallScene scene;
    QPromise<QString> verification;
    verification.start();
    scene.platform.verifyResult = [&verification] { return verification.future(); };
    scene.sequence->perform(scene.requestPath);
    // The sequence hands the platform this callback to ask whether to stop. It is checked first
    // because calling an empty std::function throws.
    ASSERT_TRUE(scene.platform.verifyStop);
    EXPECT_FALSE(scene.platform.verifyStop());

    scene.sequence->terminate();
    EXPECT_TRUE(scene.platform.verifyStop());
    EXPECT_EQ(scene.quitRequests, 0) << "the verification is waited for";
    // Ends the verification with the stop itself and no staging path, unlike the case above where
    // a signalled verification still delivers its result.
    verification.setException(std::make_exception_ptr(CancellationError()));
    verification.finish();
    QCoreApplication::processEvents();

    EXPECT_EQ(scene.quitRequests, 1);
    EXPECT_EQ(scene.status().phase, Phase::failed);
    EXPECT_EQ(scene.status().message, QStringLiteral("更新被中断，当前应用保持不变"));
    EXPECT_EQ(scene.versionAtTarget(), QStringLiteral("4.3.0"));
    EXPECT_TRUE(scene.platform.opened.isEmpty());
}
