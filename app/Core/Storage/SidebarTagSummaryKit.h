#pragma once

#include "Core/Storage/Search/SearchIndex.h"

#include <QList>
#include <QString>

// The sidebar's tag lists, computed from what the search index already holds: the user's
// tags, and one summary for each reserved root under which memos of other sources are
// filed ("备忘录", "个人专栏", "得到大脑").
namespace SidebarTagSummaryKit {

using TagRow = SearchIndex::TagStatistic;

struct Summary {
    // Rows by count of memos, largest first; `latestDate` is the newest day "yyyy-MM-dd".
    QList<TagRow> tags;
    // The memos under the root.
    int count = 0;

    bool operator==(const Summary &) const = default;
};

inline const QString notesRoot = QStringLiteral("备忘录");
inline const QString personalColumnRoot = QStringLiteral("个人专栏");
inline const QString dedaoRoot = QStringLiteral("得到大脑");

// The rows without reserved markers (tags beginning with "_"), order and values kept.
QList<TagRow> userTags(const QList<TagRow> &rows);

// Memos imported from the notes application (marked "_notes_import", or tagged "备忘录" or
// below it). Each of their tags counts under "备忘录/", reserved markers left out.
Summary notesSummary(const QList<SearchIndex::EntryTags> &entries);

// Memos tagged `root` or below it. Of each memo's tags below the root only the deepest
// count (a tag is dropped when a longer one of the same memo continues it).
Summary columnSummary(const QList<SearchIndex::EntryTags> &entries, const QString &root);

} // namespace SidebarTagSummaryKit
