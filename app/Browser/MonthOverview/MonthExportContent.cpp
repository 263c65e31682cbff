/*
 * Picks one month's memos out of a larger list, sorts them and has MonthMarkdownExporter turn them
 * into text. render() filters and sorts by itself, so callers pass the list as it is.
 */
#include "Browser/MonthOverview/MonthExportContent.h"

#include "Export/MonthMarkdownExporter.h"

#include <algorithm>

namespace MonthExportContent {

QList<MemoEntry> entriesToExport(int year, int month, const QList<MemoEntry> &entries)
{
    QList<MemoEntry> kept;
    for (const MemoEntry &entry : entries) {
        if (entry.date.isValid() && entry.date.year() == year && entry.date.month() == month && !entry.memo->isEmpty()
            && !entry.memo->isExcludedFromTimeline())
            kept.append(entry);
    }
    // Stable, so memos equal in day, time and number keep the order they came in.
    std::stable_sort(kept.begin(), kept.end(), [](const MemoEntry &a, const MemoEntry &b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.memo->time != b.memo->time)
            return a.memo->time < b.memo->time;
        return a.memo->seqNumber < b.memo->seqNumber;
    });
    return kept;
}

QString render(int year, int month, const QList<MemoEntry> &entries)
{
    return MonthMarkdownExporter::render(year, month, entriesToExport(year, month, entries));
}

} // namespace MonthExportContent
