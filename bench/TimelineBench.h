#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// timeline --root DIR [--repeat K]: {"memos", "shown", "ms_first", "ms_median", "ms_max"}:
// the main thread's time to take an all-memos timeline of the warm index into the day view
// model, the first time and K times more, each replacing the one before.
QJsonObject timeline(const BenchOptions &options);
} // namespace BenchCommands
