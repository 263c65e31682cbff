/*
 * Measures how long the main thread is busy when a DayViewModel takes in the whole timeline. The
 * index is warmed up to the end before the model exists, so its building is not part of any
 * figure. One load is timed on the fresh model and reported apart from the repeated loads on the
 * same model.
 */
#include "TimelineBench.h"

#include "BenchOptions.h"
#include "Timings.h"

#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

namespace {

// Loads the all-memos timeline and runs the main thread's event loop until it arrives;
// only the event-loop turn that takes it in is timed, the background read is not.
double applyAllMemos(DayViewModel &model)
{
    bool arrived = false;
    // Connected before the load starts, so the signal cannot be missed.
    const QMetaObject::Connection connection =
        QObject::connect(&model, &DayViewModel::allMemosChanged, [&arrived] { arrived = true; });
    model.loadAllMemos();
    double milliseconds = 0;
    // Each turn restarts the timer and overwrites the figure, so what remains is the turn in which
    // the signal came. Turns with nothing to do return at once and the loop spins on.
    while (!arrived) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        milliseconds = Timings::millisecondsSince(turn);
    }
    // The lambda refers to a local variable, so the connection must not outlive this call.
    QObject::disconnect(connection);
    return milliseconds;
}

} // namespace

namespace BenchCommands {

QJsonObject timeline(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    const qint64 repeat = options.requiredNumber(QStringLiteral("repeat"), 20);

    SearchIndex index(paths);
    index.warmUp().waitForFinished();
    DayViewModel model(DayStore(paths), &index);

    const double first = applyAllMemos(model);
    QList<double> again;
    for (qint64 run = 0; run < repeat; ++run)
        again.append(applyAllMemos(model));
    return {
        {QStringLiteral("memos"), model.allMemos().size()},
        {QStringLiteral("shown"), model.displayMemos().size()},
        {QStringLiteral("ms_first"), first},
        {QStringLiteral("ms_median"), Timings::median(again)},
        {QStringLiteral("ms_max"), *std::max_element(again.cbegin(), again.cend())},
    };
}

} // namespace BenchCommands
