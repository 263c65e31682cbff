#pragma once

#include <QtGlobal>

// Paging of the feed: only the all-memos timeline is paged, a page at a time; every other
// timeline is shown whole.
namespace TimelinePaging {

inline constexpr qsizetype pageSize = 50;

// How many entries of a timeline of `total` the feed shows under `limit`.
qsizetype shownCount(bool paged, qsizetype limit, qsizetype total);
// Whether the feed shows fewer than the timeline holds and may show more.
bool canShowMore(bool paged, qsizetype shown, qsizetype total);
// The limit one page further on.
qsizetype nextLimit(qsizetype limit);

} // namespace TimelinePaging
