// Two ways to stop the storage in the middle of its work:
//
//   StorageCrashWriter <root> <seed>
// writes a stream of new memos and commits into one day of a data root until it is killed.
// After each change returns, it prints "<number> <memo id> <revision>", so the process that
// kills it knows which changes were complete.
//
//   StorageCrashWriter steps <fixture> <runs> <operation>
// runs one operation ("trash", "move", "restore", "backup" or "restore-backup", the restore
// of a backup just made of the root, which a memo written since tells from the root it
// replaces) on copies of the fixture root of StepFixture, once for
// each step it takes: for N = 1, 2, ... it copies <fixture> to
// <runs>/N/data and runs the operation there in a child process that holds the root as the
// application does and kills itself right after its Nth file step (StepKiller.h,
// StepRuns.h).

#include "CrashWriterBody.h"
#include "StepFixture.h"
#include "StepKiller.h"
#include "StepRuns.h"

#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DayStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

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

// In the child: the operation on `root`, stopped after `steps` file steps.
int runOneOperation(const QString &root, const QString &operation, long steps)
{
    DayStore store{DiskPaths(root)};
    const StepFixture::Memos memos = StepFixture::find(store);
    const DataRootLock lock(root);
    BackupManager backups(root, StepFixture::maxBackups);
    // Made whole before the steps are counted: its restore is what is cut.
    QString archive;
    if (operation == QLatin1String("restore-backup")) {
        archive = backups.backup().archivePath;
        store.createMemo(StepFixture::day2, {.body = StepFixture::afterTheBackup});
    }

    StepKiller::arm(steps);
    if (operation == QLatin1String("trash"))
        store.trashMemo(StepFixture::day1, memos.toTrash);
    else if (operation == QLatin1String("move"))
        store.moveMemo(memos.toMove, StepFixture::day1, StepFixture::day2);
    else if (operation == QLatin1String("restore"))
        store.restoreMemo(memos.toRestore);
    else if (operation == QLatin1String("backup"))
        backups.backup();
    else if (!archive.isEmpty())
        backups.restore(archive);
    else
        return 2;
    StepKiller::arm(0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("steps"))
        return StepRuns::runEveryStep(arguments.at(2), arguments.at(3), [&](const QString &root, long steps) {
            return runOneOperation(root, arguments.at(4), steps);
        });
    if (arguments.size() == 3)
        return writeUntilKilled(arguments.at(1), arguments.at(2).toUInt());
    return 2;
}
