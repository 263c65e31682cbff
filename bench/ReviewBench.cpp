/*
 * Times how long composing a month's review request takes. The day store and the warmed index are
 * set up once and shared by the runs, so their preparation stays out of the figures. The message's
 * length and the check for a previous review describe the last request composed.
 */
#include "ReviewBench.h"

#include "BenchOptions.h"
#include "Timings.h"

#include "AI/Reviews/ReviewComposer.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QElapsedTimer>
#include <algorithm>
#include <stdexcept>

namespace BenchCommands {

QJsonObject review(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    const QDate month =
        QDate::fromString(options.text(QStringLiteral("month")) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!month.isValid())
        throw std::runtime_error("--month needs yyyy-MM");
    const qint64 repeat = options.requiredNumber(QStringLiteral("repeat"), 5);

    const DayStore store(paths);
    SearchIndex index(paths);
    index.warmUp().waitForFinished();

    ReviewRequest request;
    QList<double> runs;
    for (qint64 run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        request = ReviewComposer::compose(store, index, ReviewPeriod::ofMonth(month.year(), month.month()),
                                          ReviewStyle::diary);
        runs.append(Timings::millisecondsSince(timer));
    }
    // "has_previous" is found by searching the message for the heading 【上个月的总结】, so it has to
    // match the wording the composer writes.
    return {
        {QStringLiteral("message_chars"), request.userMessage.size()},
        {QStringLiteral("has_previous"), request.userMessage.contains(QStringLiteral("【上个月的总结】"))},
        {QStringLiteral("ms_median"), Timings::median(runs)},
        {QStringLiteral("ms_max"), *std::max_element(runs.cbegin(), runs.cend())},
    };
}

} // namespace BenchCommands
