#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// The loop of a writer that stops one operation after each of its file steps in turn
// (StepKiller.h): each run is a fork of the writer, on a fresh copy of the fixture root.
namespace StepRuns {

// Runs the operation on the root `root`, armed to die after `steps` file steps; 0 when it
// ran to its end.
using Operation = std::function<int(const QString &root, long steps)>;

inline void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly))
        target.write(source.readAll());
}

// A plain copy, flushed nowhere: the copies are scratch (QFile::copy flushes each file).
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString target = to + path.mid(from.size());
        if (entries.fileInfo().isDir())
            QDir().mkpath(target);
        else
            copyFile(path, target);
    }
}

// For N = 1, 2, ...: copies `fixture` to <runs>/N/data and runs `operation` there in a
// child process. Prints "N killed" for each run and "N done" for the first that ran to its
// end, and stops there. The children are forks of this process, which must start no
// thread of its own, so a step costs no new program.
inline int runEveryStep(const QString &fixture, const QString &runs, const Operation &operation)
{
    // No operation of a fixture takes this many steps: the bound only ends a run away.
    for (long steps = 1; steps <= 500; ++steps) {
        const QString root = QStringLiteral("%1/%2/data").arg(runs).arg(steps);
        copyTree(fixture, root);
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0)
            ::_exit(operation(root, steps));
        int status = 0;
        if (::waitpid(child, &status, 0) != child)
            return 1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::printf("%ld done\n", steps);
            return 0;
        }
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            std::printf("%ld failed\n", steps);
            return 1;
        }
        std::printf("%ld killed\n", steps);
    }
    return 1;
}

} // namespace StepRuns
