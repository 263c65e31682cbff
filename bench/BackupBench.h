#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// backup --root DIR: {"ms_snapshot", "ms_zip", "ms_test", "ms_cleanup", "ms_backup", and
// "reference": {"ms_cp", "ms_zip", "ms_test", "ms_total"}, "ratio"}: the steps of a backup
// one by one, a whole backup through the backup manager (its archive removed again), and
// `cp -a` + `zip -r` + `unzip -t` of the same tree in the same run for comparison.
QJsonObject backup(const BenchOptions &options);
} // namespace BenchCommands
