/*
 * Runs the application as a child process in a controlled environment, waits for its fixture
 * folder, ends it with SIGTERM and inspects what it left behind. The folders are examined after
 * the exit, so that late writes are seen too.
 */
#include "support/TempRoot.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden and system entries are included because configuration is often kept in dot folders, which
// a plain listing would miss.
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
// at empty folders of the test.
TEST(ZaveloProcessTest, UiTestRunUsesItsFixtureFolderLeavesHomeAloneAndQuitsOnSigterm)
{
    const TempRoot temporary;
    const TempRoot home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited XDG folders would take precedence over HOME and lead writes past the folder
    // checked at the end.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "ZAVELO_TEST_HOST"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZAVELO_UI_TESTING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZAVELO_UI_FIXTURE"), QStringLiteral("smoke test/1"));

    QProcess zavelo;
    zavelo.setProcessEnvironment(environment);
    zavelo.setProgram(QStringLiteral(ZAVELO_APP_EXECUTABLE));
    zavelo.start();
    ASSERT_TRUE(zavelo.waitForStarted(10000));

    const QString fixture = temporary.filePath(QStringLiteral("Zavelo-UIFixture-smoketest1"));
    // The result is asserted only after the process has ended, so a missing folder does not leave
    // the test while the application still runs. The fixture name "smoke test/1" appears in the
    // path as "smoketest1", without its space and slash.
    const bool created = QTest::qWaitFor([&] { return QFileInfo(fixture).isDir(); }, 30000);
    zavelo.terminate(); // SIGTERM
    ASSERT_TRUE(zavelo.waitForFinished(30000));
    ASSERT_TRUE(created);

    EXPECT_EQ(zavelo.exitStatus(), QProcess::NormalExit) << "SIGTERM ends the event loop instead of killing";
    EXPECT_EQ(zavelo.exitCode(), 0);
    EXPECT_TRUE(zavelo.readAllStandardOutput().isEmpty()) << "nothing is printed to standard output";

    // lstat looks at the entry itself, so a symbolic link is not mistaken for its target. The mask
    // 07777 also covers the set-id and sticky bits.
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(fixture).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(everythingBelow(home.path()), QStringList()) << "nothing is created in the home folder";
}

} // namespace
