#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// review --root DIR --month yyyy-MM [--repeat K]: {"notes", "has_previous", "ms_median",
// "ms_max"}: the monthly review's request composed K times on a warm index, as the review
// runner does it on the worker pool (the month's memo files read, the previous month's
// review looked up).
QJsonObject review(const BenchOptions &options);
} // namespace BenchCommands
