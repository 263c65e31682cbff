#pragma once

#include "Browser/MonthOverview/MonthOverview.h"
#include "Core/Storage/Search/MemoEntry.h"

#include <QList>

// The statistics of one calendar month from every memo the search index holds. Pure: reads
// no files and keeps nothing between calls, so the screen runs it on the worker pool.
namespace MonthOverviewStore {

// `entries` unfiltered and in the index's order (which orders a thread's memos within a day
// and the anomalies of one day); only those of year/month count.
MonthOverview compute(int year, int month, const QList<MemoEntry> &entries);

} // namespace MonthOverviewStore
