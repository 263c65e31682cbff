#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QList>
#include <QString>

// One calendar month of memos as a single Markdown file: a title, a section per day and an
// entry per memo with its time, visible tags and body. No attachments, no frontmatter.
// Pure text, any thread.
namespace MonthMarkdownExporter {

// The month file for entries in the caller's order; consecutive entries of one day share a
// section (a day that comes back after another day opens a second section).
QString render(int year, int month, const QList<MemoEntry> &entries);

// What the save panel shows: "导出 <year> 年 <month> 月为 Markdown" and "Zavelo_<year>-<MM>.md".
QString saveTitle(int year, int month);
QString proposedFileName(int year, int month);

} // namespace MonthMarkdownExporter
