#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// sidebar --root DIR [--repeat K]: {"memos_ms_index", "tags", "ms_queries_median",
// "ms_queries_max", "ms_trees_median", "ms_trees_max"}: on a warm index, the sidebar's four
// tag queries (run on a worker in the application) and the main thread's rebuild of the
// three sorted tag trees from their results, K times each.
QJsonObject sidebar(const BenchOptions &options);
} // namespace BenchCommands
