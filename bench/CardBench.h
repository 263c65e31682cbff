#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// cards --root DIR [--count N] [--repeat K]: {"cards", "ms_median", "ms_p99", "kb_per_card"}:
// the main thread's time to build N memo cards of the corpus (the newest memos, 50 unless
// given) and lay them out offscreen at a feed's width, K times (20 unless given), and the
// memory each card adds. Needs a QApplication.
QJsonObject cards(const BenchOptions &options);
} // namespace BenchCommands
