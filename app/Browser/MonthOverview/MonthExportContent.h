#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QList>
#include <QString>

// The Markdown file of one month for a later review: the month's memos that the timelines
// show and that hold something, in reading order (earlier day first; within a day by time
// text, then by number). Pure; the screen runs it on the worker pool.
namespace MonthExportContent {

QList<MemoEntry> entriesToExport(int year, int month, const QList<MemoEntry> &entries);
QString render(int year, int month, const QList<MemoEntry> &entries);

} // namespace MonthExportContent
