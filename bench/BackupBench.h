#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// backup --root DIR: {"ms_snapshot", "ms_zip", "ms_test", "ms_cleanup", "ms_backup",
// "ms_longest_queue_wait", "ms_longest_draft_save", and "reference": {"ms_cp", "ms_zip",
// "ms_test", "ms_total"}, "ratio"}: the steps of a backup one by one, a whole backup through
// the backup manager (its archive removed again) with the longest waits of a write job and
// of an immediate draft save made every 20 ms meanwhile, and `cp -a` + `zip -r` + `unzip -t`
// of the same tree in the same run for comparison.
QJsonObject backup(const BenchOptions &options);
} // namespace BenchCommands
