// Two ways to stop the storage in the middle of its work:
//
//   StorageCrashWriter <root> <seed>
// writes a stream of new memos and commits into one day of a data root until it is killed.
// After each change returns, it prints "<number> <memo id> <revision>", so the process that
// kills it knows which changes were complete.
//
//   StorageCrashWriter steps <fixture> <runs> <operation>
// runs one operation ("trash", "move", "restore" or "backup") on copies of the fixture root
// of StepFixture, once for each step it takes: for N = 1, 2, ... it copies <fixture> to
// <runs>/N/data and runs the operation there in a child process that holds the root as the
// application does and kills itself right after its Nth file step (StepKiller.h). It
// prints "N killed" for each run and "N done" for the first that ran to its end, and stops
// there. The children are forks of this process, which starts no thread of its own, so a
// step costs no new program.

#include "CrashWriterBody.h"
#include "StepFixture.h"
#include "StepKiller.h"

#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DayStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int writeUntilKilled(const QString &root, quint32 seed)
{
    QRandomGenerator random(seed);
    DayStore store{DiskPaths(root)};
    const QDate day(2024, 3, 5);

    // Bodies up to 256 KB, so that writing the files is a good part of each change and
    // a kill often lands inside it.
    const auto nextLength = [&] { return int(random.bounded(256 * 1024)); };
    QList<Memo> memos = store.listMemos(day);
    for (;;) {
        Memo result;
        if (memos.size() < 2 || (memos.size() < 4 && random.bounded(3) == 0)) {
            result = store.createMemo(day, {.body = CrashWriterBody::make(0, nextLength())});
            memos.append(result);
        } else {
            Memo &base = memos[random.bounded(int(memos.size()))];
            Memo next = base;
            next.body = CrashWriterBody::make(CrashWriterBody::revision(base.body).value_or(0) + 1, nextLength());
            store.commitMemo(next, day, base);
            base = next;
            result = next;
        }
        std::printf("%d %s %d\n", result.seqNumber, qPrintable(result.memoId.value_or(QString())),
                    CrashWriterBody::revision(result.body).value_or(-1));
        std::fflush(stdout);
    }
}

void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly))
        target.write(source.readAll());
}

// A plain copy, flushed nowhere: the copies are scratch (QFile::copy flushes each file).
void copyTree(const QString &from, const QString &to)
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

// In the child: the operation on `root`, stopped after `steps` file steps.
int runOneOperation(const QString &root, const QString &operation, long steps)
{
    DayStore store{DiskPaths(root)};
    const StepFixture::Memos memos = StepFixture::find(store);
    const DataRootLock lock(root);
    BackupManager backups(root, StepFixture::maxBackups);

    StepKiller::arm(steps);
    if (operation == QLatin1String("trash"))
        store.trashMemo(StepFixture::day1, memos.toTrash);
    else if (operation == QLatin1String("move"))
        store.moveMemo(memos.toMove, StepFixture::day1, StepFixture::day2);
    else if (operation == QLatin1String("restore"))
        store.restoreMemo(memos.toRestore);
    else if (operation == QLatin1String("backup"))
        backups.backup();
    else
        return 2;
    StepKiller::arm(0);
    return 0;
}

int runEveryStep(const QString &fixture, const QString &runs, const QString &operation)
{
    // No operation of the fixture takes this many steps: the bound only ends a run away.
    for (long steps = 1; steps <= 500; ++steps) {
        const QString root = QStringLiteral("%1/%2/data").arg(runs).arg(steps);
        copyTree(fixture, root);
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0)
            ::_exit(runOneOperation(root, operation, steps));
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("steps"))
        return runEveryStep(arguments.at(2), arguments.at(3), arguments.at(4));
    if (arguments.size() == 3)
        return writeUntilKilled(arguments.at(1), arguments.at(2).toUInt());
    return 2;
}
