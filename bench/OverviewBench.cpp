/*
 * Times the statistics of one month and its Markdown export over a root's search index. The index
 * is warmed first, outside the timings; then the month is computed repeatedly and rendered once.
 * The counts come from the last computation, the median and maximum from the whole list of runs.
 */
#include "OverviewBench.h"

#include "BenchOptions.h"
#include "Timings.h"

#include "Browser/MonthOverview/MonthExportContent.h"
#include "Browser/MonthOverview/MonthOverviewStore.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QElapsedTimer>
#include <algorithm>
#include <stdexcept>

namespace BenchCommands {

QJsonObject overview(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    // The day is appended to make a full date: "2024-05" parses as 2024-05-01, while "2024-13"
    // gives an invalid date and ends in the exception below.
    const QDate month =
        QDate::fromString(options.text(QStringLiteral("month")) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!month.isValid())
        throw std::runtime_error("--month needs yyyy-MM");
    const qint64 repeat = options.requiredNumber(QStringLiteral("repeat"), 20);

    SearchIndex index(paths);
    index.warmUp().waitForFinished();

    MonthOverview computed;
    QList<double> runs;
    for (qint64 run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The entries are fetched inside the timed span, so a run's time includes reading them
        // from the index as well as the computation.
        computed = MonthOverviewStore::compute(month.year(), month.month(), index.allMemoEntries());
        runs.append(Timings::millisecondsSince(timer));
    }
    QElapsedTimer exportTimer;
    exportTimer.start();
    const QString markdown = MonthExportContent::render(month.year(), month.month(), index.allMemoEntries());
    const double exportMs = Timings::millisecondsSince(exportTimer);
    return {
        {QStringLiteral("memos"), index.allMemoEntries().size()},
        {QStringLiteral("month_memos"), computed.totalMemos},
        {QStringLiteral("threads"), computed.threads.size()},
        {QStringLiteral("anomalies"), computed.anomalies.size()},
        {QStringLiteral("ms_median"), Timings::median(runs)},
        {QStringLiteral("ms_max"), *std::max_element(runs.cbegin(), runs.cend())},
        {QStringLiteral("ms_export"), exportMs},
        {QStringLiteral("export_chars"), markdown.size()},
    };
}

} // namespace BenchCommands
