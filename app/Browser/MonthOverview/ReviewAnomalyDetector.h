#pragma once

#include "Browser/MonthOverview/OverviewAnomaly.h"
#include "Core/Storage/Search/MemoEntry.h"

#include <QList>

// Finds the memos of a month worth a second look: at most one near-copy per day (the first
// of the first pair of one day's memos that are long, of like length and alike from the
// start), and every memo whose first 80 characters name a date other than its filing day.
// Pure; any thread.
namespace ReviewAnomalyDetector {

// `entries` in the index's order; the result by day, each day's copy before its dates.
QList<OverviewAnomaly> detect(const QList<MemoEntry> &entries);

} // namespace ReviewAnomalyDetector
