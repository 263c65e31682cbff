#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// stalls --root DIR: the real window, offscreen, driven through a fixed script on the roots
// under DIR (written from the generated corpus when absent): {"steps": [{"name",
// "max_stall_ms", "ms", "completed"}], "rss_anon_mb", "memo_mb"}. A step's stall is the
// longest time the main thread did not turn its event loop from the step's start until a
// little after it was done; "ms" is the time until it was done. The memory is the private
// resident memory of the idle window over the 100,000 memos, beside their files' size.
QJsonObject stalls(const BenchOptions &options);
} // namespace BenchCommands
