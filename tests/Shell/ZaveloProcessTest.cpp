#include "support/SilentSecretService.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The environment of a UI-test run of `fixture`, with the temporary and the home folder
// pointed at folders of the test.
QProcessEnvironment uiTestEnvironment(const QString &temporary, const QString &home, const QString &fixture)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "ZAVELO_TEST_HOST"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZAVELO_UI_TESTING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZAVELO_UI_FIXTURE"), fixture);
    return environment;
}

void startZavelo(QProcess &zavelo, const QProcessEnvironment &environment)
{
    zavelo.setProcessEnvironment(environment);
    zavelo.setProgram(QStringLiteral(ZAVELO_APP_EXECUTABLE));
    zavelo.start();
}

// The process id the root's lock file names, or 0.
qint64 lockHolder(const QString &root)
{
    QFile lock(root + QStringLiteral("/.zavelo.lock"));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readLine().trimmed().toLongLong();
}

// Every entry below the folder with its size and modification time.
QStringList pictureOf(const QString &folder)
{
    QStringList picture;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        picture.append(QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    picture.sort();
    return picture;
}

QStringList everythingBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// The real executable in UI-test mode, with the temporary and the home folder both pointed
// at empty folders of the test: its window shows, yet neither the start nor the quit makes
// the fixture's folder, which only a first write would make.
TEST(ZaveloProcessTest, UiTestRunMakesNoFolderAtStartLeavesHomeAloneAndQuitsOnSigterm)
{
    const TempRoot temporary;
    const TempRoot home;
    const TempRoot outside;
    QProcessEnvironment environment = uiTestEnvironment(temporary.path(), home.path(), QStringLiteral("smoke test/1"));
    const QString windowShown = outside.filePath(QStringLiteral("shown"));
    environment.insert(QStringLiteral("ZAVELO_UPDATE_READY_FILE"), windowShown);

    QProcess zavelo;
    startZavelo(zavelo, environment);
    ASSERT_TRUE(zavelo.waitForStarted(10000));
    const bool shown = QTest::qWaitFor([&] { return QFileInfo::exists(windowShown); }, 30000);
    const QString fixture = temporary.filePath(QStringLiteral("Zavelo-UIFixture-smoketest1"));
    const bool madeAtStart = QFileInfo::exists(fixture);
    zavelo.terminate(); // SIGTERM
    ASSERT_TRUE(zavelo.waitForFinished(30000));
    ASSERT_TRUE(shown);

    EXPECT_EQ(zavelo.exitStatus(), QProcess::NormalExit) << "SIGTERM ends the event loop instead of killing";
    EXPECT_EQ(zavelo.exitCode(), 0);
    EXPECT_TRUE(zavelo.readAllStandardOutput().isEmpty()) << "nothing is printed to standard output";
    EXPECT_FALSE(madeAtStart) << "the start makes no fixture folder";
    EXPECT_FALSE(QFileInfo::exists(fixture)) << "nor does the quit";
    EXPECT_EQ(everythingBelow(home.path()), QStringList()) << "nothing is created in the home folder";
}

// A second start on a root a running instance holds ends by itself with status 0 and
// writes nothing; a lock left by a killed instance is taken over by the next start.
TEST(ZaveloProcessTest, OneInstancePerRootAndALockOfAKilledInstanceIsTakenOver)
{
    const TempRoot temporary;
    const TempRoot home;
    const QProcessEnvironment environment = uiTestEnvironment(temporary.path(), home.path(), QStringLiteral("lock"));
    const QString root = temporary.filePath(QStringLiteral("Zavelo-UIFixture-lock"));
    // A fixture a UI test has seeded: a root that exists is locked.
    ASSERT_EQ(::mkdir(QFile::encodeName(root).constData(), 0700), 0);

    QProcess first;
    startZavelo(first, environment);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockHolder(root) == first.processId(); }, 30000));
    const QStringList before = pictureOf(root);

    QProcess second;
    startZavelo(second, environment);
    ASSERT_TRUE(second.waitForStarted(10000));
    const bool secondEnded = second.waitForFinished(30000);
    if (!secondEnded)
        second.kill();
    EXPECT_TRUE(secondEnded) << "the alert of a UI-test run does not wait for an answer";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(pictureOf(root), before) << "the second start wrote nothing";

    first.kill(); // SIGKILL: the lock file stays behind
    ASSERT_TRUE(first.waitForFinished(30000));
    ASSERT_NE(lockHolder(root), 0);

    QProcess third;
    startZavelo(third, environment);
    ASSERT_TRUE(third.waitForStarted(10000));
    const bool tookOver = QTest::qWaitFor([&] { return lockHolder(root) == third.processId(); }, 30000);
    third.terminate();
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_TRUE(tookOver) << "the lock of a process that is gone is taken over";
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/.zavelo.lock"))) << "a quit releases the lock";
}

// A named pipe at the root's lock file refuses the start at once, with its alert and status
// 1, instead of waiting in the lock file's open for good.
TEST(ZaveloProcessTest, ANamedPipeAtTheLockFileRefusesTheStartAtOnce)
{
    const TempRoot temporary;
    const TempRoot home;
    const QProcessEnvironment environment = uiTestEnvironment(temporary.path(), home.path(), QStringLiteral("pipe"));
    const QString root = temporary.filePath(QStringLiteral("Zavelo-UIFixture-pipe"));
    ASSERT_EQ(::mkdir(QFile::encodeName(root).constData(), 0700), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/.zavelo.lock")).constData(), 0600), 0);

    QProcess zavelo;
    startZavelo(zavelo, environment);
    ASSERT_TRUE(zavelo.waitForStarted(10000));
    const bool ended = zavelo.waitForFinished(30000);
    if (!ended) {
        zavelo.kill();
        zavelo.waitForFinished(30000);
    }
    EXPECT_TRUE(ended) << "the start waits on the pipe";
    EXPECT_EQ(zavelo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zavelo.exitCode(), 1);
}

// Whether the process catches SIGTERM (its handler is in place), from /proc/<pid>/status.
bool catchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// A second start on a user's root shows "Zavelo 已在运行" and waits for its button; SIGTERM
// ends it all the same, as it ends a running instance.
TEST(ZaveloProcessTest, SigtermEndsASecondStartWaitingOnItsAlert)
{
    const TempRoot temporary;
    const TempRoot home;
    QProcessEnvironment environment = uiTestEnvironment(temporary.path(), home.path(), QString());
    environment.remove(QStringLiteral("ZAVELO_UI_TESTING"));
    environment.remove(QStringLiteral("ZAVELO_UI_FIXTURE"));
    // The running instance is this test: it holds the lock of the user's root.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("ZaveloData"))));
    // A lock counts as held while its process runs under the program name it recorded.
    const QString applicationName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', -1));
    QLockFile held(home.filePath(QStringLiteral("ZaveloData/.zavelo.lock")));
    const bool locked = held.tryLock(0);
    QCoreApplication::setApplicationName(applicationName);
    ASSERT_TRUE(locked);

    QProcess second;
    startZavelo(second, environment);
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return catchesTermination(second.processId()); }, 30000));
    second.terminate();
    const bool ended = second.waitForFinished(30000);
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended) << "SIGTERM was ignored while the alert was open";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(lockHolder(home.filePath(QStringLiteral("ZaveloData"))), QCoreApplication::applicationPid())
        << "the second start found the root held";
}

// The child half of SilentSecretService: the owner of the Secret Service's name that never
// answers.
TEST(SilentSecretServiceOwner, OwnsTheNameAndStops)
{
    if (!SilentSecretService::isOwnerChild())
        GTEST_SKIP() << "the silent owner of SilentSecretService";
    SilentSecretService::ownNameAndStop();
}

// A Secret Service that never answers (its unlock prompt waits, its daemon hangs) and a key
// to move out of the AI file: the window shows all the same, SIGTERM ends the application,
// and the file still holds the key the Secret Service never took.
TEST(ZaveloProcessTest, ASilentSecretServiceHoldsUpNeitherTheWindowNorTheQuit)
{
    const SilentSecretService secrets(QStringLiteral("SilentSecretServiceOwner.OwnsTheNameAndStops"));
    ASSERT_TRUE(secrets.isReady());
    const TempRoot temporary;
    const TempRoot home;
    QProcessEnvironment environment = uiTestEnvironment(temporary.path(), home.path(), QString());
    environment.remove(QStringLiteral("ZAVELO_UI_TESTING"));
    environment.remove(QStringLiteral("ZAVELO_UI_FIXTURE"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), secrets.address());
    const QString shownFile = temporary.filePath(QStringLiteral("window-shown"));
    environment.insert(QStringLiteral("ZAVELO_UPDATE_READY_FILE"), shownFile);
    const QString aiFile = QStringLiteral("ZaveloData/_config/ai-config.yaml");
    home.write(aiFile, QByteArray("provider: deepseek\nmodel: deepseek-chat\napiKey: sk-from-file\n"
                                  "features:\n  writingAssistant: true\n  beautify: true\n"));

    QProcess zavelo;
    startZavelo(zavelo, environment);
    ASSERT_TRUE(zavelo.waitForStarted(10000));
    const bool shown = QTest::qWaitFor([&] { return QFileInfo::exists(shownFile); }, 60000);
    zavelo.terminate();
    const bool ended = zavelo.waitForFinished(30000);
    if (!ended) {
        zavelo.kill();
        zavelo.waitForFinished(10000);
    }
    EXPECT_TRUE(shown) << "the window waited for the Secret Service";
    EXPECT_TRUE(ended) << "SIGTERM waited for the Secret Service";
    EXPECT_EQ(zavelo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zavelo.exitCode(), 0);
    EXPECT_TRUE(home.read(aiFile).contains("sk-from-file")) << "the key left its file before the Secret Service took it";
}

} // namespace
