/*
 * Runs one data health check over the root and reports its wall time and processor time beside the
 * numbers of memos, attachments and issues it found.
 */
#include "HealthBench.h"

#include "BenchOptions.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Settings/DataHealthChecker.h"
#include "Timings.h"

QJsonObject BenchCommands::health(const BenchOptions &options)
{
    const QString root = options.requiredRoot();
    const BackupManager backups(root, 3);
    const double processorBefore = Timings::processorMilliseconds();
    QElapsedTimer timer;
    timer.start();
    const DataHealthReport report = DataHealthChecker(DiskPaths(root), backups).check();
    // Read before the result object is built, so the wall time covers only constructing the
    // checker and running its check.
    const double wall = Timings::millisecondsSince(timer);
    return {{QStringLiteral("ms_check"), wall},
            {QStringLiteral("ms_processor"), Timings::processorMilliseconds() - processorBefore},
            {QStringLiteral("memos"), report.memoCount},
            {QStringLiteral("attachments"), report.attachmentCount},
            {QStringLiteral("issues"), int(report.issues.size())}};
}
