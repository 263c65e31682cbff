/*
 * Times a backup of a data root in three ways and returns the figures as JSON, in milliseconds.
 * First the snapshot, compression, check and cleanup run one by one in a work folder; then a whole
 * backup runs on its own thread while this one probes how long writes and draft saves wait; last,
 * cp, zip and unzip do comparable work as a reference. The archives the whole backup adds and the
 * work folder are removed along the way.
 */
#include "BackupBench.h"

#include "BenchOptions.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/ArchiveTool.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Backup/SnapshotCopier.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/FileKit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Elapsed time of one call in milliseconds, fractions kept: 2,500,000 ns gives 2.5. An exception
// from the step passes through, and no time is returned.
template <typename Step>
double timed(Step &&step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs a tool to its end with its output discarded. The -1 lifts QProcess's default limit of 30 s,
// which a large root could exceed. A tool that cannot start, crashes or exits with a code other
// than 0 throws, so a failed run never counts as a fast one.
void run(const QString &program, const QStringList &arguments, const QString &workingDirectory = {})
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(("failed: " + program).toStdString());
}

// Names as a set, so that the lists before and after a backup can be subtracted.
QSet<QString> archivesIn(const BackupManager &manager)
{
    QSet<QString> names;
    for (const BackupFile &file : manager.listBackups())
        names.insert(file.name);
    return names;
}

// The longest waits of what the application asks of the root while a backup runs: a write
// job through the queue (a memo save), and a draft save as the composer makes it at once on
// the main thread (a send, a paste, the window losing focus).
struct WaitsDuringBackup {
    // Set by the backup thread; read it only after that thread is joined.
    double backupMs = 0;
    double longestQueueWaitMs = 0;
    double longestDraftSaveMs = 0;
};

// Runs the backup on a second thread and probes from the calling one until it ends. Each figure
// keeps the worst probe: waits of 3, 40 and 5 ms report 40. A backup that ends before the first
// check leaves both at 0.
WaitsDuringBackup backupWithProbes(BackupManager &manager, const QString &root)
{
    WaitsDuringBackup waits;
    std::atomic<bool> running{true};
    std::thread backup([&] {
        waits.backupMs = timed([&] { manager.backup(); });
        running = false;
    });
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(root);
    const DraftStore drafts{DiskPaths(root)};
    DraftStore::QuickInputDraft draft;
    draft.text = QStringLiteral("写到一半的草稿");
    draft.selectedDate = draft.updatedAt = QDateTime::currentDateTime();
    while (running) {
        // The job is empty, so the time measured is the wait for its turn in the queue rather than
        // any work.
        waits.longestQueueWaitMs = std::max(waits.longestQueueWaitMs, timed([&] { coordinator.write([] {}); }));
        waits.longestDraftSaveMs =
            std::max(waits.longestDraftSaveMs, timed([&] { drafts.saveQuickInputDraft(draft); }));
        // Spaces the probes out, so they sample the backup instead of loading the queue without a
        // break.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    backup.join();
    drafts.clearQuickInputDraft();
    return waits;
}

} // namespace

namespace BenchCommands {

QJsonObject backup(const BenchOptions &options)
{
    const QString root = QDir(options.text(QStringLiteral("root"))).absolutePath();
    // The option's own text is tested too: an empty one resolves to the current directory, which
    // would pass as a root.
    if (options.text(QStringLiteral("root")).isEmpty() || !QFileInfo(root).isDir())
        throw std::runtime_error("--root must name a data root");
    // Beside the root, on the same file system, as the backup's own work folder.
    const QString work = QFileInfo(root).absolutePath() + QStringLiteral("/.zavelo-bench-") + TextKit::newUuidText();
    const QString snapshot = work + QStringLiteral("/snapshot");
    const QString archive = work + QStringLiteral("/archive.zip");
    const ArchiveTool tool;

    FileKit::makePath(snapshot);
    // The order matters: the archive is made from the snapshot, the check reads that archive, and
    // the cleanup time covers removing both.
    const double snapshotMs = timed([&] { SnapshotCopier(root, {}, false).copy(snapshot); });
    const double zipMs = timed([&] { tool.compress(archive, snapshot, false); });
    const double testMs = timed([&] { tool.verify(archive); });
    const double cleanupMs = timed([&] { FileKit::discardTree(work); });

    BackupManager manager(root, 1000);
    const QSet<QString> before = archivesIn(manager);
    const WaitsDuringBackup waits = backupWithProbes(manager, root);
    const double backupMs = waits.backupMs;
    // Removes just what this run added: with a and b before and a, b and c after, only c goes.
    for (const QString &made : archivesIn(manager) - before)
        FileKit::removeFile(manager.backupsDir() + QLatin1Char('/') + made);

    const QString copy = work + QStringLiteral("/copy");
    const QString referenceArchive = work + QStringLiteral("/reference.zip");
    // The cleanup step above removed the work folder, so it is made again for the reference run.
    FileKit::makePath(work);
    // The target must not exist yet: cp would otherwise place the root inside it, and the zip
    // below would start one level too high.
    const double cpMs = timed([&] { run(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), root, copy}); });
    // Runs inside the copy, so entry names are relative to the root. QProcess starts no shell, so
    // the pattern reaches zip unexpanded. It keeps existing backups out of the archive, though cp
    // has already copied them.
    const double referenceZipMs = timed([&] {
        run(QStringLiteral("/usr/bin/zip"),
            {QStringLiteral("-r"), referenceArchive, QStringLiteral("."), QStringLiteral("-x"), QStringLiteral(".backups/*")},
            copy);
    });
    const double referenceTestMs =
        timed([&] { run(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-t"), referenceArchive}); });
    FileKit::discardTree(work);

    // Removing the work folder is not counted. With 300 ms for cp, 600 for zip and 100 for the
    // test, the total is 1000, and a backup of 800 ms gives a ratio of 0.8; below 1 the backup
    // beats the tools.
    const double referenceMs = cpMs + referenceZipMs + referenceTestMs;
    return QJsonObject{{QStringLiteral("ms_snapshot"), snapshotMs},
                       {QStringLiteral("ms_zip"), zipMs},
                       {QStringLiteral("ms_test"), testMs},
                       {QStringLiteral("ms_cleanup"), cleanupMs},
                       {QStringLiteral("ms_backup"), backupMs},
                       {QStringLiteral("ms_longest_queue_wait"), waits.longestQueueWaitMs},
                       {QStringLiteral("ms_longest_draft_save"), waits.longestDraftSaveMs},
                       {QStringLiteral("reference"),
                        QJsonObject{{QStringLiteral("ms_cp"), cpMs},
                                    {QStringLiteral("ms_zip"), referenceZipMs},
                                    {QStringLiteral("ms_test"), referenceTestMs},
                                    {QStringLiteral("ms_total"), referenceMs}}},
                       {QStringLiteral("ratio"), backupMs / referenceMs}};
}

} // namespace BenchCommands
