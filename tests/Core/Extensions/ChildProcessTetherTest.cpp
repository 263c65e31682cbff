#include "Core/Extensions/ChildProcessTether.h"
#include "support/ProcessEndWatch.h"
#include "support/StandInParent.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The tied child: a shell that copies each line written into the fifo (its second argument)
// to the answers file (its first) and notes there a request to stop before it ends. It holds
// both ends of the fifo, so its reading never ends on its own.
const QString childProcessTetherChildScript =
    QStringLiteral("trap 'echo stopped >> \"$1\"; exit 0' TERM; exec 3<>\"$2\"; "
                   "while read -r line <&3; do echo \"$line\" >> \"$1\"; done");

// The process the tied child `pid` started: its watcher; 0 when it has none or several.
pid_t childProcessTetherWatcherOf(pid_t pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> ids = children.readAll().trimmed().split(' ');
    return ids.size() == 1 ? static_cast<pid_t>(ids.first().toLongLong()) : 0;
}

} // namespace

// Run by the next test as the application: starts the tied child from a thread that then
// ends, and reports the child once that thread is gone altogether.
TEST(ChildProcessTetherStandIn, DISABLED_StartsATiedChildFromAThreadThatEnds)
{
    const auto ending = qEnvironmentVariable("ZAVELO_TETHER_ENDING") == QStringLiteral("terminate")
        ? ChildProcessTether::Ending::terminate
        : ChildProcessTether::Ending::kill;
    qint64 child = 0;
    pid_t starter = 0;
    std::thread([&] {
        starter = ::gettid();
        // Outlives its thread and is never destroyed: its destructor would end the child.
        auto *process = new QProcess;
        ChildProcessTether::tie(*process, ending);
        process->setStandardInputFile(QProcess::nullDevice());
        process->start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), childProcessTetherChildScript, QStringLiteral("sh"),
                        qEnvironmentVariable("ZAVELO_TETHER_ANSWERS"), qEnvironmentVariable("ZAVELO_TETHER_FIFO")});
        if (process->waitForStarted(-1))
            child = process->processId();
    }).join();
    ASSERT_GT(child, 0);
    // The kernel sends a parent-death signal as the thread ends, before its task is gone.
    while (QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(starter)))
        std::this_thread::yield();
    StandInParent::reportChild(child);
    StandInParent::waitToBeKilled();
}

// A tied child lives on when the thread that started it ends, and ends, with its watcher,
// when the process that started it is killed: killed itself, or asked to stop.
TEST(ChildProcessTetherTest, ATiedChildOutlivesItsThreadAndEndsWithItsProcess)
{
    const struct {
        const char *ending;
        QByteArray answersAtEnd;
    } cases[] = {
        {"kill", "ping\n"},
        {"terminate", "ping\nstopped\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ending);
        const TempRoot scratch;
        const QString fifo = scratch.filePath(QStringLiteral("lines"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("ZAVELO_TETHER_ENDING"), QString::fromLatin1(c.ending));
        environment.insert(QStringLiteral("ZAVELO_TETHER_ANSWERS"), scratch.filePath(QStringLiteral("answers")));
        environment.insert(QStringLiteral("ZAVELO_TETHER_FIFO"), fifo);
        StandInParent parent(QStringLiteral("ChildProcessTetherStandIn.DISABLED_StartsATiedChildFromAThreadThatEnds"),
                             scratch.filePath(QStringLiteral("child")), environment);
        const std::optional<pid_t> child = parent.child();
        ASSERT_TRUE(child) << parent.output().toStdString();
        const ProcessEndWatch childEnd(*child);
        ASSERT_TRUE(childEnd.isValid());

        // A signal sent at the thread's end would have come before this line: the child
        // answers it only if it has none.
        QFile lines(fifo);
        ASSERT_TRUE(lines.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        lines.write("ping\n");
        (void)QTest::qWaitFor([&] { return !scratch.read(QStringLiteral("answers")).isEmpty() || childEnd.hasEnded(); },
                              60'000);
        EXPECT_EQ(scratch.read(QStringLiteral("answers")), "ping\n")
            << "the child ended with the thread that started it";
        const pid_t watcher = childProcessTetherWatcherOf(*child);
        EXPECT_NE(watcher, 0) << "the child has no watcher";
        std::optional<ProcessEndWatch> watcherEnd;
        if (watcher != 0)
            watcherEnd.emplace(watcher);

        parent.kill();
        EXPECT_TRUE(childEnd.waitForEnd()) << "the child outlived its process";
        if (watcherEnd) {
            EXPECT_TRUE(watcherEnd->waitForEnd()) << "the watcher outlived its process";
        }
        EXPECT_EQ(scratch.read(QStringLiteral("answers")), c.answersAtEnd);
    }
}

// A child that ends on its own takes its watcher with it, and its output reaches its
// process as ever.
TEST(ChildProcessTetherTest, TheWatcherEndsWithItsChild)
{
    QProcess process;
    ChildProcessTether::tie(process, ChildProcessTether::Ending::kill);
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("echo started; read -r _; echo done")});
    ASSERT_TRUE(process.waitForReadyRead(60'000));
    EXPECT_EQ(process.readAllStandardOutput(), "started\n");
    const pid_t watcher = childProcessTetherWatcherOf(static_cast<pid_t>(process.processId()));
    ASSERT_NE(watcher, 0);
    const ProcessEndWatch watcherEnd(watcher);
    ASSERT_TRUE(watcherEnd.isValid());
    EXPECT_FALSE(watcherEnd.hasEnded());

    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), "done\n");
    EXPECT_TRUE(watcherEnd.waitForEnd());
}
