/*
 * Works out how far a feed reaches; a paged limit grows by pageSize, so 50 is followed by 100.
 */
#include "Editor/ViewModel/TimelinePaging.h"

namespace TimelinePaging {

qsizetype shownCount(bool paged, qsizetype limit, qsizetype total)
{
    return paged ? limit : total;
}

bool canShowMore(bool paged, qsizetype shown, qsizetype total)
{
    return paged && shown < total;
}

qsizetype nextLimit(qsizetype limit)
{
    return limit + pageSize;
}

} // namespace TimelinePaging
