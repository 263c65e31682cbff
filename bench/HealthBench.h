#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// health --root DIR: {"ms_check", "ms_processor", "memos", "attachments", "issues"}: one data
// health check of the whole root as the settings run it (days in parallel on the worker
// pool, images decoded at a reduced size).
QJsonObject health(const BenchOptions &options);
} // namespace BenchCommands
