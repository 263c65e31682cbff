#pragma once

#include <QJsonObject>

class BenchOptions;

// The sub-commands of zavelo-bench. Each returns the JSON object it prints; a bad option
// or an unusable root throws std::runtime_error.
namespace BenchCommands {
// corpus --root DIR --memos N [--seed S]
QJsonObject corpus(const BenchOptions &options);
// index --root DIR: {"memos", "ms", "rss_mb"}, plus the processor time, the memory before
// loading and the size of the memo files it read.
QJsonObject index(const BenchOptions &options);
// search --root DIR --query Q [--repeat K] [--limit L]: {"hits", "ms_median", "ms_p99"}:
// every match counted without a limit; the times of K warm searches with the limit the
// application passes (50 unless given), and of K without a limit.
QJsonObject search(const BenchOptions &options);
// roundtrip --root DIR: {"files", "unchanged", "changed": [...], "unparsed": [...]}
QJsonObject roundtrip(const BenchOptions &options);
// save --root DIR --count N: {"ms_median", "ms_p99"} of new memos through the write
// queue, atomic write, read-back check and index update.
QJsonObject save(const BenchOptions &options);
} // namespace BenchCommands
