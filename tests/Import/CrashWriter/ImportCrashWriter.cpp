//   ImportCrashWriter <fixture> <runs> <export>
// imports the flomo export <export> into copies of the data root <fixture>, once for each
// file step the import takes: for N = 1, 2, ... it copies <fixture> to <runs>/N/data and
// imports there in a child process that holds the root as the application does and kills
// itself right after its Nth file step (StepKiller.h, StepRuns.h). Media past a few
// kilobytes are copied in pieces, as a video is.

#include "Core/Storage/CrashWriter/StepKiller.h"
#include "Core/Storage/CrashWriter/StepRuns.h"

#include "Core/Storage/DataRootLock.h"
#include "Import/FlomoImporter.h"

#include <QCoreApplication>

namespace {

int importOnce(const QString &root, const QString &exportPath, long steps)
{
    const DataRootLock lock(root);
    const FlomoImporter importer(DiskPaths(root), systemClock(), MediaReadBudget::Limits{1000, qint64(4) << 30, 256});
    StepKiller::arm(steps);
    importer.importFromPath(exportPath);
    StepKiller::arm(0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    return StepRuns::runEveryStep(arguments.at(1), arguments.at(2), [&](const QString &root, long steps) {
        return importOnce(root, arguments.at(3), steps);
    });
}
