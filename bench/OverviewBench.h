#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// overview --root DIR --month yyyy-MM [--repeat K]: {"memos", "month_memos", "threads",
// "anomalies", "ms_median", "ms_max", "ms_export"}: on the warm index, the worker's time
// for the month screen's statistics (reading every entry and computing the month), K
// times, and for rendering the month's Markdown export once.
QJsonObject overview(const BenchOptions &options);
} // namespace BenchCommands
