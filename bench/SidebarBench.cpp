/*
 * Measures the sidebar's tag work in two parts: fetching the tag lists from the index, and
 * building the trees from them. The index's warm-up is timed separately and finishes before the
 * first run. In each run the fetched lists feed the tree building, and the two times go into
 * separate lists.
 */
#include "SidebarBench.h"

#include "BenchOptions.h"
#include "Timings.h"

#include "Browser/Sidebar/SidebarTagLoader.h"
#include "Browser/Sidebar/TagTreeKit.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QElapsedTimer>
#include <algorithm>

namespace BenchCommands {

QJsonObject sidebar(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    const qint64 repeat = options.requiredNumber(QStringLiteral("repeat"), 20);

    SearchIndex index(paths);
    QElapsedTimer warm;
    warm.start();
    index.warmUp().waitForFinished();
    const double indexMilliseconds = Timings::millisecondsSince(warm);

    const SidebarTagLoader::Fetch fetch = SidebarTagLoader::indexFetch(index);
    // Taken once, so that the runs build their trees for the same day even if midnight passes
    // meanwhile.
    const QDate today = QDate::currentDate();
    SidebarTagLists lists;
    QList<double> queries;
    QList<double> trees;
    qsizetype nodes = 0;
    for (qint64 run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        lists = fetch();
        queries.append(Timings::millisecondsSince(timer));

        timer.restart();
        // Reset in each run, so the reported number is one run's sum over the three scopes: with
        // trees of 5, 4 and 3 entries it is 12, however often the run repeats.
        nodes = 0;
        for (TagScope scope : {TagScope::all, TagScope::notes, TagScope::personalColumn})
            nodes += TagTreeKit::currentTree(lists, scope, TagConfig::SortMode::activity, today).size();
        trees.append(Timings::millisecondsSince(timer));
    }
    return {
        {QStringLiteral("ms_index"), indexMilliseconds},
        {QStringLiteral("tags"), lists.allTags.size()},
        {QStringLiteral("top_level_nodes"), nodes},
        {QStringLiteral("ms_queries_median"), Timings::median(queries)},
        {QStringLiteral("ms_queries_max"), *std::max_element(queries.begin(), queries.end())},
        {QStringLiteral("ms_trees_median"), Timings::median(trees)},
        {QStringLiteral("ms_trees_max"), *std::max_element(trees.begin(), trees.end())},
    };
}

} // namespace BenchCommands
