/*
 * Runs the application and the installer as separate processes and follows an update from start to
 * relaunch. The fixture stages build 11, publishes build 12, starts the old application and gives
 * the installer a written request. From then on the test learns about progress only through files:
 * the status beside the request, the ready files holding process ids, and the relaunch error text.
 * One test expects the new build to stay, another makes it exit at once and expects the old one
 * back.
 */
#include "Core/Storage/FileKit.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "updater/BundleInfo.h"
#include "updater/BundleSwap.h"
#include "updater/Installer/PidfdProcess.h"
#include "updater/LocalUpdateRequest.h"
#include "updater/LocalUpdateStatus.h"
#include "updater/SealSigner.h"
#include "updater/UpdatePackager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The real programs: a sealed "Zavelo.app" of build 11 made from the built application and
// the test build of the installer, a package of build 12 in a UI-fixture data root, the
// application started there, and the installer started on a request as the hand-off does.
class UpdateEndToEndTest : public ::testing::Test {
protected:
    // Later members are built from earlier ones, so this order matters: the paths need base,
    // updates lies in dataRoot, and dataRoot lies in temporary.
    TempRoot base;
    QByteArray key = SealSigner::generatePrivatePem();
    QString publicKey = base.filePath(QStringLiteral("public.pem"));
    // canonicalPath resolves links, so the comparison with the folder of a running process uses a
    // link-free path. It returns an empty string for a missing folder, hence it is applied to
    // base, which exists, and not to the target.
    QString target = QDir(base.path()).canonicalPath() + QStringLiteral("/opt/Zavelo.app");
    QString temporary = base.filePath(QStringLiteral("tmp"));
    QString dataRoot = temporary + QStringLiteral("/Zavelo-UIFixture-update-e2e");
    QString updates = dataRoot + QStringLiteral("/.updates");
    QList<qint64> started;

    void SetUp() override
    {
        base.write(QStringLiteral("public.pem"), SealSigner::publicPemOf(key));
        // The source folder holds only Info.json; the program and the helper are given separately
        // through options.
        FileKit::makePath(base.filePath(QStringLiteral("source/share/zavelo")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZAVELO_BINARY_DIR "/share/zavelo/Info.json"),
                                base.filePath(QStringLiteral("source/share/zavelo/Info.json"))));
        FileKit::makePath(base.filePath(QStringLiteral("opt")));
        // mkdir creates one level at a time, so temporary must come before dataRoot. The mode
        // keeps both closed to other users from the moment they exist.
        ASSERT_EQ(::mkdir(QFile::encodeName(temporary).constData(), 0700), 0);
        ASSERT_EQ(::mkdir(QFile::encodeName(dataRoot).constData(), 0700), 0);
        // Staging comes last because it needs the source folder and the opt folder made above.
        UpdatePackager::stage(options(11), target);
    }

    // Detached processes outlive the QProcess that started them, so they have to be ended here by
    // their recorded ids.
    void TearDown() override
    {
        for (const qint64 pid : started)
            ::kill(pid_t(pid), SIGKILL);
    }

    // The build number decides the version: 11 gives 4.3.0 and any other number gives 4.3.1. A
    // given program replaces the real application, which is how a test ships a build that does not
    // stay up.
    UpdatePackager::Options options(qint64 build, std::optional<QString> program = std::nullopt)
    {
        UpdatePackager::Options result;
        result.installedFolder = base.filePath(QStringLiteral("source"));
        result.version = build == 11 ? QStringLiteral("4.3.0") : QStringLiteral("4.3.1");
        result.build = build;
        result.privateKeyPem = key;
        result.program = program.value_or(QStringLiteral(ZAVELO_APP_EXECUTABLE));
        result.helper = QStringLiteral(ZAVELO_UPDATER_TEST_HOST);
        return result;
    }

    // Stages build 12 in a work folder and publishes it to the updates folder. Both steps get
    // equal options, so the package describes the folder that was staged.
    UpdateManifest publish(std::optional<QString> program = std::nullopt)
    {
        const QString bundle = base.filePath(QStringLiteral("work/Zavelo.app"));
        FileKit::makePath(base.filePath(QStringLiteral("work")));
        UpdatePackager::stage(options(12, program), bundle);
        return UpdatePackager::publish(bundle, options(12, program), updates);
    }

    QStringList environment(const QString &readyFile) const
    {
        QStringList result = QProcess::systemEnvironment();
        // These entries follow the inherited ones, so they win when the surrounding shell already
        // sets the same name.
        result << QStringLiteral("TMPDIR=") + temporary << QStringLiteral("ZAVELO_UI_TESTING=1")
               << QStringLiteral("ZAVELO_UI_FIXTURE=update-e2e") << QStringLiteral("QT_QPA_PLATFORM=offscreen")
               << QStringLiteral("ZAVELO_TEST_UPDATE_PUBLIC_KEY=") + publicKey;
        if (!readyFile.isEmpty())
            result << QStringLiteral("ZAVELO_UPDATE_READY_FILE=") + readyFile;
        return result;
    }

    qint64 startDetached(const QString &program, const QStringList &arguments, const QString &readyFile = QString())
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setEnvironment(environment(readyFile));
        qint64 pid = 0;
        EXPECT_TRUE(process.startDetached(&pid)) << process.errorString().toStdString();
        started.append(pid);
        return pid;
    }

    // Gives 0 when the file is missing or does not hold a number, so callers can poll it before
    // the application has written it.
    static qint64 pidIn(const QString &readyFile)
    {
        QFile file(readyFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

    // Starts build 11, hands it the update like the hand-off and quits it at "readyToQuit"
    // as the settings sheet does; returns the request path once the installer reports an end.
    QString install(const UpdateManifest &manifest)
    {
        const QString firstReady = base.filePath(QStringLiteral("first-ready"));
        const qint64 app = startDetached(target + QStringLiteral("/bin/Zavelo"), {}, firstReady);
        // Waits for this very process id, not just for the file, because the id is then used as
        // the parent in the request and as the receiver of the quit signal.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pidIn(firstReady) == app; }, 120000)) << "the application did not start";

        LocalUpdateRequest request;
        request.targetPath = target;
        request.parentPID = qint32(app);
        request.currentBuild = 11;
        request.manifest = manifest;
        request.uiFixture = QStringLiteral("update-e2e");
        const QString requestPath = LocalUpdateRequest::write(request, updates);
        // The installer is started from the installed folder that it is about to replace, and
        // without a ready file of its own.
        startDetached(target + QStringLiteral("/libexec/ZaveloUpdater"), {requestPath});

        bool quitSent = false;
        std::optional<LocalUpdateStatus> last;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The first polls can come before the installer has written a status; the
                // exception then only means that the wait goes on.
                try {
                    last = LocalUpdateStatus::read(requestPath);
                } catch (const std::exception &) {
                    return false;
                }
                // The flag makes sure the signal is sent once, although several polls may see the
                // same phase. If kill fails it stays false and the next poll tries again.
                if (last->phase == LocalUpdateStatus::Phase::readyToQuit && !quitSent) {
                    quitSent = ::kill(pid_t(app), SIGTERM) == 0;
                }
                return last->phase == LocalUpdateStatus::Phase::completed || last->phase == LocalUpdateStatus::Phase::failed;
            },
            600000))
            << (last ? last->message.toStdString() : std::string("no status"));
        // Catches an installer that reaches an end without having asked the application to quit.
        EXPECT_TRUE(quitSent);
        // The installer writes the failure text right after the status.
        if (last) {
            const QByteArray expected = last->phase == LocalUpdateStatus::Phase::completed ? QByteArray() : last->message.toUtf8();
            EXPECT_TRUE(QTest::qWaitFor([&] { return relaunchError() == expected; }, 60000));
        }
        if (last && last->helperPID)
            started.append(*last->helperPID);
        return requestPath;
    }

    // The pid of the application the installer opened last, once it is up.
    qint64 relaunched(const QString &requestPath)
    {
        const QString folder = LocalUpdateRequest::folderOf(requestPath);
        qint64 pid = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Ready files may remain from processes that have ended, so an id counts only if
                // that process can still be opened. If several are alive, the last one listed
                // wins.
                for (const QString &name : QDir(folder).entryList({QStringLiteral("ready-*")}, QDir::Files))
                    if (const qint64 found = pidIn(folder + QLatin1Char('/') + name); found && PidfdProcess::open(found))
                        pid = found;
                return pid != 0;
            },
            120000));
        if (pid)
            started.append(pid);
        return pid;
    }

    QStringList backups(const QString &pattern) const
    {
        // No filter for the dot entries is needed, because patterns such as *.backup do not match
        // them.
        return QDir(QFileInfo(target).path() + QLatin1Char('/') + UpdateInstaller::backupFolderName)
            .entryList({pattern}, QDir::Dirs);
    }

    QByteArray relaunchError() const
    {
        // The marker keeps a file that was never written apart from one that was written empty.
        QFile file(updates + QStringLiteral("/relaunch-error.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<none>");
    }
};

} // namespace

TEST_F(UpdateEndToEndTest, TheNewBuildIsInstalledRelaunchedAndConfirmed)
{
    const QString requestPath = install(publish());
    const LocalUpdateStatus status = LocalUpdateStatus::read(requestPath);
    EXPECT_EQ(status.phase, LocalUpdateStatus::Phase::completed) << status.message.toStdString();
    EXPECT_EQ(status.message, QStringLiteral("已更新到 4.3.1（12）"));
    EXPECT_EQ(BundleInfo::buildOf(BundleInfo::read(target)), 12);
    // Exactly one backup must exist, and it must hold build 11, the one that was running before.
    const QStringList kept = backups(QStringLiteral("*.backup"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(BundleInfo::buildOf(BundleInfo::read(QFileInfo(target).path() + QLatin1Char('/')
                                                   + UpdateInstaller::backupFolderName + QLatin1Char('/') + kept.first())),
              11);
    EXPECT_EQ(relaunchError(), QByteArray());
    ASSERT_TRUE(status.helperPID);
    const std::unique_ptr<PidfdProcess> helper = PidfdProcess::open(*status.helperPID);
    // A null handle means the installer is already gone, which is as good as seeing it end within
    // the minute.
    EXPECT_TRUE(!helper || QTest::qWaitFor([&] { return helper->isTerminated(); }, 60000))
        << "the installer ends after a confirmed relaunch";
    const qint64 newApp = relaunched(requestPath);
    ASSERT_NE(newApp, 0);
    // Shows that the reopened process runs from the installed place and not from the work folder
    // or a backup.
    EXPECT_EQ(BundleInfo::bundleOfProcess(newApp), target);
}

TEST_F(UpdateEndToEndTest, ABuildThatExitsAtOnceIsRolledBackAndTheOldOneReopened)
{
    // This script stands in for the application in build 12. It exits with success but writes no
    // ready file, so a clean exit code alone must not count as a launch.
    base.write(QStringLiteral("quitter"), QByteArrayLiteral("#!/bin/sh\nexit 0\n"));
    const QString requestPath = install(publish(base.filePath(QStringLiteral("quitter"))));
    const LocalUpdateStatus status = LocalUpdateStatus::read(requestPath);
    const QStringList failed = backups(QStringLiteral("*.failed"));
    ASSERT_EQ(failed.size(), 1) << status.message.toStdString();
    const QString failedPath = QFileInfo(target).path() + QLatin1Char('/') + UpdateInstaller::backupFolderName
        + QLatin1Char('/') + failed.first();
    // The whole message is compared, including the path, so the user is told exactly where the
    // failed copy lies.
    EXPECT_EQ(status.message, QStringLiteral("新版启动失败，已恢复并重新打开旧版本。失败副本保留在：") + failedPath);
    EXPECT_EQ(BundleInfo::buildOf(BundleInfo::read(failedPath)), 12);
    EXPECT_EQ(BundleInfo::buildOf(BundleInfo::read(target)), 11);
    EXPECT_EQ(QString::fromUtf8(relaunchError()), status.message);
    // The target holds build 11 again at this point, so a live process running from it is the
    // restored application.
    const qint64 oldApp = relaunched(requestPath);
    ASSERT_NE(oldApp, 0);
    EXPECT_EQ(BundleInfo::bundleOfProcess(oldApp), target);
}

TEST(UpdaterProgramTest, WithoutExactlyOneRequestItEndsAtOnceAndFails)
{
    // Covers both sides of the rule: no argument at all, and one too many.
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("/a"), QStringLiteral("/b")}}) {
        QProcess helper;
        helper.setProcessEnvironment([] {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            return environment;
        }());
        helper.start(QStringLiteral(ZAVELO_UPDATER_TEST_HOST), arguments);
        ASSERT_TRUE(helper.waitForFinished(120000));
        // A crash could also give a non-zero code, so a normal exit is required first.
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(helper.exitCode(), 0);
        EXPECT_TRUE(helper.readAllStandardError().contains("install request"));
    }
}
